#include "ScreenTestFixture.h"

#include "engine/Label.h"
#include "engine/testing/TestDriver.h"
#include "screens/NoticeStrip.h"

#include <gtest/gtest.h>

#include <string>

class NoticeStripTest : public ScreenTestFixture {
protected:
    void SetUp() override
    {
        openScreens();
        strip = driver->add(NoticeStrip::create());
        ASSERT_NE(strip, nullptr);
        strip->place(engine::Vec2(460.0f, 570.0f), 640.0f);
        strip->setOwnName("Bo");
    }
    void TearDown() override { closeScreens(); }

    NoticeStrip* strip = nullptr;
};

// Each notice stays five seconds, later ones waiting their turn; the player's own time running
// out is said to them as "you".
TEST_F(NoticeStripTest, EachNoticeStaysFiveSecondsAndThePlayersOwnIsSaidToThem)
{
    strip->frame(0.0, 1000);
    EXPECT_EQ(strip->shownText(), "");
    EXPECT_FALSE(strip->isVisible());
    strip->push("Bob ran out of time: the computer played for Bob");
    strip->push("Bo ran out of time: the computer played for Bo");
    strip->frame(1.0, 1000);
    EXPECT_EQ(strip->shownText(), "Bob ran out of time: the computer played for Bob");
    strip->frame(5.9, 1000);
    EXPECT_EQ(strip->shownText(), "Bob ran out of time: the computer played for Bob") << "not before five seconds";
    strip->frame(6.0, 1000);
    EXPECT_EQ(strip->shownText(), NoticeStrip::kOwnTimeUp);
    strip->frame(10.9, 1000);
    EXPECT_EQ(strip->shownText(), NoticeStrip::kOwnTimeUp);
    strip->frame(11.0, 1000);
    EXPECT_EQ(strip->shownText(), "");
    EXPECT_FALSE(strip->isVisible());
}

// A held seat counts down on the game clock until its person is back or the hold runs out; a
// notice that comes meanwhile has its five seconds, then the count comes back.
TEST_F(NoticeStripTest, AHeldSeatCountsDownUntilItsPersonIsBackOrTheHoldEnds)
{
    strip->push("Bob left: the computer plays for Bob, seat held for 120 s");
    strip->frame(0.0, 1000);
    EXPECT_EQ(strip->shownText(), "Bob left: the computer plays for Bob, seat held for 120 s");
    strip->frame(30.0, 1030);
    EXPECT_EQ(strip->shownText(), "Bob left: the computer plays for Bob, seat held for 90 s") << "still on show";
    strip->push("Ann says hello");
    strip->frame(30.1, 1030);
    EXPECT_EQ(strip->shownText(), "Ann says hello");
    strip->frame(35.1, 1035);
    EXPECT_EQ(strip->shownText(), "Bob left: the computer plays for Bob, seat held for 85 s");
    strip->push("Bob is back");
    strip->frame(35.2, 1035);
    EXPECT_EQ(strip->shownText(), "Bob is back");
    strip->frame(41.0, 1041);
    EXPECT_EQ(strip->shownText(), "") << "the hold ended with Bob's return";

    strip->push("Cy left: the computer plays for Cy, seat held for 10 s");
    strip->frame(50.0, 2000);
    strip->frame(55.0, 2009);
    EXPECT_EQ(strip->shownText(), "Cy left: the computer plays for Cy, seat held for 1 s");
    strip->frame(56.0, 2010);
    EXPECT_EQ(strip->shownText(), "") << "the hold ran out";
    // Inside the window, whatever its text.
    strip->push(std::string(300, 'x'));
    strip->frame(60.0, 2020);
    const engine::Rect box = strip->getBoundingBox();
    EXPECT_GE(box.getMinX(), 0.0f);
    EXPECT_LE(box.getMaxX(), 1280.0f);
}
