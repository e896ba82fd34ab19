#include "ScreenTestFixture.h"

#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "net/RfbChatMsgClass.h"
#include "screens/ChatPopup.h"
#include "screens/ConnectionStatusLayer.h"
#include "ui/PopupManager.h"
#include "ui/VoSprite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Vec2;

class ChatTest : public ScreenTestFixture {
protected:
    void SetUp() override
    {
        openScreens();
    }

    void TearDown() override
    {
        PopupManager::getInstance()->removeAll();
        closeScreens();
    }

    // Shows a chat popup whose callback counts its calls and keeps the text it read.
    ChatPopup* showPopup()
    {
        ChatPopup* popup = ChatPopup::show([this](engine::Ref* sender) {
            ++calls;
            auto* chat = dynamic_cast<ChatPopup*>(sender);
            sent = chat != nullptr ? chat->getChatString() : "not the popup";
        });
        EXPECT_NE(popup, nullptr);
        driver->stepFor(0.5f);
        return popup;
    }

    void chatLine(const std::string& text)
    {
        RfbChatMsgClass line;
        line.word1 = 3;
        line.word2 = 3;
        line.text = text;
        status->chatFromServer(line);
    }

    ConnectionStatusLayer* status = nullptr;
    int calls = 0;
    std::string sent;
};

TEST_F(ChatTest, PopupSitsHighWithAnEmptyBoxShowingTheWhitePlaceholder)
{
    ChatPopup* popup = showPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->background->getPosition(), Vec2(640.0f, 540.0f));
    EXPECT_EQ(popup->titleLabel->getString(), "Chat");
    EXPECT_FALSE(popup->canAdsBeShown());
    engine::EditBox* box = popup->getEditBox();
    EXPECT_STREQ(box->getText(), "");
    EXPECT_STREQ(box->getPlaceHolder(), "Type here");
    EXPECT_EQ(box->getPlaceholderFontColor(), engine::Color3B(255, 255, 255));
    EXPECT_EQ(box->getFontColor(), engine::Color3B(255, 0, 0));
    EXPECT_EQ(box->getMaxLength(), 50);
    EXPECT_EQ(box->getReturnType(), engine::EditBox::KeyboardReturnType::DONE);
    EXPECT_EQ(box->getDisplayLabel()->getString(), "Type here");
    const engine::Size bg = popup->getPopUpSize();
    EXPECT_EQ(popup->getOkButton()->getPosition(), Vec2(bg.width / 2, bg.height / 6));
    EXPECT_EQ(box->getPosition(), Vec2(bg.width / 2, bg.height / 2));
}

TEST_F(ChatTest, TypingLogsEachChangeAndRefusesTheFiftyFirstCharacter)
{
    ChatPopup* popup = showPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(driver->tapNode(popup->getEditBox()));
    EXPECT_TRUE(driver->log().contains("DidBegin !"));
    driver->typeText(std::string(50, 'a'));
    EXPECT_EQ(popup->getChatString(), std::string(50, 'a'));
    EXPECT_TRUE(driver->log().contains("editBox Text Now: " + std::string(50, 'a')));
    driver->typeText("b");
    EXPECT_EQ(popup->getChatString(), std::string(50, 'a'));
    driver->pressDelete();
    driver->typeText("b");
    EXPECT_EQ(popup->getChatString(), std::string(49, 'a') + "b");
    // Return does nothing but end the typing.
    driver->pressReturn();
    EXPECT_TRUE(driver->log().contains("DidEnd !"));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 1);
}

TEST_F(ChatTest, OkCallsBackWithThePopupThenClosesItEvenWhenEmpty)
{
    for (const std::string typed : {"hi there", ""}) {
        SCOPED_TRACE(typed);
        calls = 0;
        ChatPopup* popup = showPopup();
        ASSERT_NE(popup, nullptr);
        driver->tapNode(popup->getEditBox());
        driver->typeText(typed);
        ASSERT_TRUE(driver->tapNode(popup->getOkButton()));
        driver->step();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(sent, typed);
        EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
        EXPECT_TRUE(driver->findAll<ChatPopup>().empty());
    }
}

TEST_F(ChatTest, CloseButtonClosesWithoutCallingBack)
{
    ChatPopup* popup = showPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(driver->tapNode(popup->closeButton));
    driver->step();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(driver->findAll<ChatPopup>().empty());
}

class ChatBubbleTest : public ChatTest {
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        status = driver->add(ConnectionStatusLayer::create());
        ASSERT_NE(status, nullptr);
        driver->step();
    }
};

TEST_F(ChatBubbleTest, ALineShowsAtTheTopForTwoAndAHalfSecondsInItsBubbleOfThreeAndAHalf)
{
    VoSprite* bubble = status->getChatBubble();
    engine::Label* text = status->getChatText();
    const engine::Size b = bubble->getContentSize();
    EXPECT_EQ(bubble->getPosition(), Vec2(640.0f, 720.0f - b.height / 2));
    EXPECT_EQ(text->getPosition(), Vec2(b.width / 2, b.height / 2));
    EXPECT_EQ(text->getContentSize(), engine::Size(0.95f * b.width, 0.9f * b.height));
    EXPECT_EQ(text->getColor(), engine::Color3B(25, 25, 0));
    EXPECT_EQ(bubble->getOpacity(), 0);
    EXPECT_EQ(text->getOpacity(), 0);

    chatLine("well played");
    driver->step();
    EXPECT_EQ(text->getString(), "well played");
    // Seconds after the frame that took the line up: 0 transparent, 1 fading, 2 opaque.
    struct Sample {
        float at;
        int bubble;
        int text;
    };
    const std::vector<Sample> samples = {
        {0.25f, 1, 1}, {0.5f, 2, 2}, {1.95f, 2, 2}, {2.25f, 2, 1}, {2.5f, 2, 0},
        {3.0f, 2, 0},  {3.25f, 1, 0}, {3.5f, 0, 0},
    };
    auto level = [](std::uint8_t opacity) { return opacity == 0 ? 0 : opacity == 255 ? 2 : 1; };
    float elapsed = 0.0f;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        driver->stepFor(s.at - elapsed);
        elapsed = s.at;
        EXPECT_EQ(level(bubble->getOpacity()), s.bubble);
        EXPECT_EQ(level(text->getOpacity()), s.text);
    }
    EXPECT_EQ(bubble->getOpacity(), 0);
    EXPECT_EQ(text->getOpacity(), 0);
    EXPECT_EQ(bubble->getNumberOfRunningActions(), 0u);
}

TEST_F(ChatBubbleTest, OfTwoLinesInOneFrameOnlyTheSecondShows)
{
    chatLine("first");
    chatLine("second");
    driver->step();
    EXPECT_EQ(status->getChatText()->getString(), "second");
    driver->stepFor(0.5f);
    EXPECT_EQ(status->getChatText()->getOpacity(), 255);
}

TEST_F(ChatBubbleTest, EmptyAndHugeLinesShowWithoutHarm)
{
    chatLine("");
    driver->step();
    EXPECT_EQ(status->getChatText()->getString(), "");
    driver->stepFor(0.5f);
    EXPECT_EQ(status->getChatBubble()->getOpacity(), 255);

    const std::string huge(1000, 'w');
    chatLine(huge);
    driver->stepFor(1.0f);
    EXPECT_EQ(status->getChatText()->getString(), huge);
    EXPECT_EQ(status->getChatText()->getOpacity(), 255);
    // The line's area stays the bubble's, however long the line.
    const engine::Size b = status->getChatBubble()->getContentSize();
    EXPECT_EQ(status->getChatText()->getContentSize(), engine::Size(0.95f * b.width, 0.9f * b.height));
}

}  // namespace
