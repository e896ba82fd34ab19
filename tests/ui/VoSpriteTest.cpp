/*
 * Checks which image file VoSprite loads and at what size it is shown, then the circle timer and
 * the spotlight. The high-resolution twin of an image has the same relative name under
 * assets_highres. Tests change the shared configuration and the asset folder before they create a
 * sprite, because the choice is made on creation. The timer tests read the timer's children as its
 * slices, the oldest first and the moving one last.
 */
#include "UiTestSupport.h"

#include "ui/VoCircleTimer.h"
#include "ui/VoSpotLight.h"
#include "ui/VoSprite.h"

#include <algorithm>
#include <vector>

namespace {

using engine::Rect;
using engine::Size;
using uitest::TestAssets;
using uitest::UiTest;

using VoSpriteTest = UiTest;

TEST_F(VoSpriteTest, HighResolutionLookupTakesTheTwinOnlyWhenWantedAndPresent)
{
    struct Case {
        bool useHighRes;
        bool twinPresent;
        bool expectHighRes;
    };
    const char* file = "timer/circle_slice.png";
    // All four combinations of flag and file; only wanted and present together gives the twin.
    for (const Case& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false},
                          Case{false, false, false}}) {
        if (c.twinPresent) {
            TestAssets::writeImage(std::string("assets_highres/") + file, 80, 160);
        } else {
            TestAssets::remove(std::string("assets_highres/") + file);
        }
        config()->m_useHighResAssets = c.useHighRes;
        VoSprite* sprite = VoSprite::create(file);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getIsHighRes(), c.expectHighRes) << c.useHighRes << c.twinPresent;
        // The twin has twice the pixels and takes the same room.
        EXPECT_EQ(sprite->getContentSize(), Size(40.0f, 80.0f)) << c.useHighRes << c.twinPresent;
        // The texture's pixel width tells which file was loaded, which the size on screen cannot
        // show.
        EXPECT_EQ(sprite->getTexture()->getPixelsWide(), c.expectHighRes ? 80 : 40);
    }
    TestAssets::remove(std::string("assets_highres/") + file);
}

TEST_F(VoSpriteTest, ImagesShowAtTheDisplayScale)
{
    // A plain image is shown at the full scale, 100 x 1.5 = 150, and a twin at the half scale, 200
    // x 0.75 = 150. The two scales have to stay in that ratio for both to take the same room.
    config()->m_fontScale = 1.5f;
    config()->m_halfFontScale = 0.75f;
    config()->m_useHighResAssets = true;

    VoSprite* normal = VoSprite::create("img/plain.png");
    ASSERT_NE(normal, nullptr);
    // High resolution is wanted here but no twin exists yet, so this is the fallback to the plain
    // file.
    EXPECT_FALSE(normal->getIsHighRes());
    EXPECT_EQ(normal->getContentSize(), Size(150.0f, 60.0f));
    EXPECT_EQ(normal->getVertexRect(), Rect(0.0f, 0.0f, 150.0f, 60.0f));
    // The whole image is still shown.
    EXPECT_EQ(normal->getTextureCoords(), Rect(0.0f, 0.0f, 100.0f, 40.0f));

    // Written after the first sprite was made; the next create looks the file up afresh and finds
    // it.
    TestAssets::writeImage("assets_highres/img/plain.png", 200, 80);
    VoSprite* twin = VoSprite::create("img/plain.png");
    ASSERT_NE(twin, nullptr);
    EXPECT_TRUE(twin->getIsHighRes());
    EXPECT_EQ(twin->getContentSize(), Size(150.0f, 60.0f));
    EXPECT_EQ(twin->getTextureCoords(), Rect(0.0f, 0.0f, 200.0f, 80.0f));

    // Drawn where it says: a 150 x 60 sprite centred at (200, 200) covers (130, 200) but not (120, 200).
    driver->add(normal)->setPosition(200.0f, 200.0f);
    driver->step(1);
    // 200 is the red that writeImage fills with. The sprite reaches 75 to either side of 200, so
    // from 125 to 275.
    EXPECT_EQ(driver->pixelAt(engine::Vec2(130.0f, 200.0f)).r, 200);
    EXPECT_NE(driver->pixelAt(engine::Vec2(120.0f, 200.0f)).r, 200);
}

TEST_F(VoSpriteTest, MissingImagesGiveNoWidget)
{
    EXPECT_EQ(VoSprite::create("img/none.png"), nullptr);
    EXPECT_EQ(VoSprite::create(nullptr), nullptr);
    // These are standard images, which SetUp writes again for the next test.
    TestAssets::remove("timer/circle.png");
    TestAssets::remove("misc/spotlight.png");
    EXPECT_EQ(VoCircleTimer::create(), nullptr);
    EXPECT_EQ(VoSpotLight::create(), nullptr);
}

// The flag is on and both twins exist, yet the plain files of 80 and 20 pixels are the ones
// loaded.
TEST_F(VoSpriteTest, TimerAndSpotlightSkipTheHighResolutionLookup)
{
    config()->m_useHighResAssets = true;
    TestAssets::writeImage("assets_highres/timer/circle.png", 160, 160);
    TestAssets::writeImage("assets_highres/misc/spotlight.png", 40, 40);
    VoCircleTimer* timer = VoCircleTimer::create();
    VoSpotLight* spot = VoSpotLight::create();
    ASSERT_NE(timer, nullptr);
    ASSERT_NE(spot, nullptr);
    EXPECT_FALSE(timer->getIsHighRes());
    EXPECT_EQ(timer->getTexture()->getPixelsWide(), 80);
    EXPECT_EQ(spot->getTexture()->getPixelsWide(), 20);
    // SetUp does not clear these twins, and the folder is shared by the whole program, so the test
    // takes them away itself.
    TestAssets::remove("assets_highres/timer/circle.png");
    TestAssets::remove("assets_highres/misc/spotlight.png");
}

class CircleTimerTest : public UiTest {
protected:
    // Rotations in child order, which is the order the slices were added in. A test must set
    // `timer` before calling this.
    std::vector<float> sliceAngles() const
    {
        std::vector<float> angles;
        for (engine::Node* child : timer->getChildren()) {
            angles.push_back(child->getRotation());
        }
        return angles;
    }

    VoCircleTimer* timer = nullptr;
};

TEST_F(CircleTimerTest, IdleUntilStarted)
{
    timer = driver->add(VoCircleTimer::create());
    ASSERT_NE(timer, nullptr);
    // Before a start the timer names itself as the current slice and reports a count of 1,
    // although it has no children.
    EXPECT_EQ(timer->getCurrentSlice(), timer);
    EXPECT_FALSE(timer->isRunning());
    EXPECT_EQ(timer->getSliceCount(), 1);
    driver->stepFor(2.0f);
    EXPECT_TRUE(timer->getChildren().empty());
    EXPECT_FLOAT_EQ(timer->getRotation(), 0.0f);
}

// A turn of 360 degrees in 20 s is 18 degrees a second, so 5 s brings the current slice to 90. A
// fixed slice is left behind about every ten degrees.
TEST_F(CircleTimerTest, FillsInTenDegreeStepsFollowedByTheCurrentSlice)
{
    timer = driver->add(VoCircleTimer::create());
    ASSERT_NE(timer, nullptr);
    timer->startTimer(20.0f);
    // A start makes two slices at once, one that stays at zero and the current one that moves on.
    ASSERT_EQ(timer->getChildren().size(), 2u);
    EXPECT_EQ(timer->getCurrentSlice(), timer->getChildren().back());
    // Slices sit at the timer's centre.
    EXPECT_EQ(timer->getChildren().front()->getPosition(), engine::Vec2(40.0f, 40.0f));

    driver->stepFor(5.0f);
    std::vector<float> angles = sliceAngles();
    EXPECT_NEAR(timer->getCurrentSlice()->getRotation(), 90.0f, 0.01f);
    EXPECT_EQ(timer->getCurrentSlice(), timer->getChildren().back());
    // 0, about 10, ..., about 80, then the current one at 90 (a slice just made at 90 may join it).
    ASSERT_GE(angles.size(), 10u);
    ASSERT_LE(angles.size(), 11u);
    for (int k = 0; k <= 8; ++k) {
        // A frame lasts 0.05 s and turns the current slice by 0.9 degrees, so a fixed slice may
        // lie up to a frame's turn from its ten. The next check keeps it from lying beyond.
        EXPECT_NEAR(angles[static_cast<size_t>(k)], 10.0f * static_cast<float>(k), 1.0f) << k;
        EXPECT_LE(angles[static_cast<size_t>(k)], 10.0f * static_cast<float>(k) + 0.01f) << k;
    }
    EXPECT_NEAR(angles.back(), 90.0f, 0.01f);

    // 25 s in all, well past the 20 s of the turn, to see that the timer stops adding slices.
    driver->stepFor(20.0f);
    angles = sliceAngles();
    // Full, and it stays so: about 37 slices, the last at or just below a full turn.
    EXPECT_GE(angles.size(), 37u);
    EXPECT_LE(angles.size(), 38u);
    EXPECT_GT(angles.back(), 359.0f);
    EXPECT_LE(angles.back(), 360.0f);
    // Filling up does not clear the running flag; stopTimer does, as the next test shows.
    EXPECT_TRUE(timer->isRunning());
    const size_t full = angles.size();
    driver->stepFor(2.0f);
    EXPECT_EQ(timer->getChildren().size(), full);
}

TEST_F(CircleTimerTest, StopThenStartLeavesExactlyTwoFreshSlices)
{
    timer = driver->add(VoCircleTimer::create());
    ASSERT_NE(timer, nullptr);
    timer->startTimer(20.0f);
    driver->stepFor(3.0f);
    timer->stopTimer();
    EXPECT_TRUE(timer->getChildren().empty());
    EXPECT_FALSE(timer->isRunning());
    // Frames after the stop must not bring back a slice, as they would if the update were still at
    // work.
    driver->stepFor(1.0f);
    EXPECT_TRUE(timer->getChildren().empty());

    timer->startTimer(10.0f);
    EXPECT_EQ(timer->getChildren().size(), 2u);
    EXPECT_EQ(timer->getSliceCount(), 2);
    for (float angle : sliceAngles()) {
        EXPECT_FLOAT_EQ(angle, 0.0f);
    }
    // A restart without a stop also starts from zero.
    driver->stepFor(2.0f);
    // Two seconds into a turn of 10 s the timer stands at 72 degrees, so slices from the first run
    // exist and have to be dropped here.
    timer->startTimer(10.0f);
    EXPECT_EQ(timer->getChildren().size(), 2u);
    driver->step(1);
    // One frame of 0.05 s at 36 degrees a second.
    EXPECT_NEAR(timer->getCurrentSlice()->getRotation(), 1.8f, 0.01f);
}

// The image is 20 wide and the rectangle 40, so both scales are 2. The rectangle's height of 20
// takes no part; by itself it would give 1.
TEST_F(VoSpriteTest, SpotlightCentresOnTheRectangleScaledToItsWidth)
{
    VoSpotLight* spot = driver->add(VoSpotLight::create());
    ASSERT_NE(spot, nullptr);
    // Hiding before any focusAt is allowed.
    spot->unfocus();
    EXPECT_FALSE(spot->isVisible());
    spot->focusAt(Rect(100.0f, 50.0f, 40.0f, 20.0f));
    EXPECT_EQ(spot->getPosition(), engine::Vec2(120.0f, 60.0f));
    EXPECT_FLOAT_EQ(spot->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(spot->getScaleY(), 2.0f);
    EXPECT_TRUE(spot->isVisible());
    spot->unfocus();
    EXPECT_FALSE(spot->isVisible());
}

}  // namespace
