/*
 * Plays the chat popup and the chat bubbles through a test driver that taps, types and steps time,
 * then reads back their text, positions and opacities. Popup tests mostly open it with showPopup,
 * whose callback records into calls and sent, so a test can tell an OK from a plain close. Bubble
 * tests run on a derived fixture that adds the status layer chatLine hands its lines to. A line is
 * taken up by a frame rather than by the call, so these tests step the driver before they look.
 */
#include "ScreenTestFixture.h"

#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/ScrollView.h"
#include "engine/testing/TestDriver.h"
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
        // The popup manager is reached through getInstance and outlasts a test, so a popup left
        // open here would be counted by the next one. Its callback also points into this fixture,
        // which is about to go.
        PopupManager::getInstance()->removeAll();
        closeScreens();
    }

    // Shows a chat popup whose callback counts its calls and keeps the text it read.
    ChatPopup* showPopup()
    {
        // The lambda captures the fixture and reads the text while the call is running, since OK
        // closes the popup right after it.
        ChatPopup* popup = ChatPopup::show([this](engine::Ref* sender) {
            ++calls;
            auto* chat = dynamic_cast<ChatPopup*>(sender);
            // A sender of another type leaves a text no test expects, so the comparison fails
            // instead of a null pointer being read.
            sent = chat != nullptr ? chat->getChatString() : "not the popup";
        });
        // ASSERT_NE can't be used in a function that returns a value, so a null popup is only
        // noted here and each caller has to assert on the result before using it.
        EXPECT_NE(popup, nullptr);
        driver->stepFor(0.5f);
        return popup;
    }

    // Sends a line by the form of chatFromServer that takes no sender name, so the history holds
    // the bare text. It needs status, which only ChatBubbleTest sets.
    void chatLine(const std::string& text)
    {
        RfbChatMsgClass line;
        line.word1 = 3;
        line.word2 = 3;
        line.text = text;
        status->chatFromServer(line);
    }

    // Null in the plain ChatTest; ChatBubbleTest::SetUp fills it.
    ConnectionStatusLayer* status = nullptr;
    int calls = 0;
    std::string sent;
};

TEST_F(ChatTest, PopupSitsHighWithAnEmptyBoxShowingItsDimPlaceholder)
{
    ChatPopup* popup = showPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->background->getPosition(), Vec2(640.0f, 540.0f));
    EXPECT_EQ(popup->titleLabel->getString(), "Chat");
    EXPECT_FALSE(popup->canAdsBeShown());
    engine::EditBox* box = popup->getEditBox();
    EXPECT_STREQ(box->getText(), "");
    EXPECT_STREQ(box->getPlaceHolder(), "Type here");
    // Typed text light on the dark field; the hint dimmer than it.
    EXPECT_EQ(box->getPlaceholderFontColor(), ChatPopup::kPlaceholderColour);
    EXPECT_EQ(box->getFontColor(), ChatPopup::kTypedColour);
    EXPECT_EQ(box->getMaxLength(), 50);
    EXPECT_EQ(box->getReturnType(), engine::EditBox::KeyboardReturnType::DONE);
    EXPECT_EQ(box->getDisplayLabel()->getString(), "Type here");
    // Button and box are placed as fractions of the panel's size, so these checks follow the panel
    // if its size changes.
    const engine::Size bg = popup->getPopUpSize();
    EXPECT_EQ(popup->getOkButton()->getPosition(), Vec2(bg.width / 2, bg.height / 6));
    EXPECT_EQ(box->getPosition(), Vec2(bg.width / 2, 0.42f * bg.height));
    // With no history the label holds one space, not an empty string.
    EXPECT_EQ(popup->getHistoryLabel()->getString(), " ") << "no lines yet";
}

TEST_F(ChatTest, TheLimitIsSaidOnceTheLineIsFullAndTheTypingShowsItsEnd)
{
    ChatPopup* popup = showPopup();
    ASSERT_NE(popup, nullptr);
    engine::EditBox* box = popup->getEditBox();
    ASSERT_TRUE(driver->tapNode(box));
    engine::Label* note = box->getLimitNote();
    ASSERT_NE(note, nullptr);
    driver->typeText(std::string(49, 'w'));
    EXPECT_FALSE(note->isVisible());
    // The first w is the 50th character and fills the line; the second is the 51st and is refused.
    // The note therefore shows from exactly 50 on, not at 49.
    driver->typeText("ww");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->getString(), "A chat line has at most 50 characters");
    driver->step();
    // Said inside the panel, between the box and the OK button.
    const engine::Rect panel = popup->background->getBoundingBox();
    // The note's lower left and upper right corners go to world space, where they can be compared
    // with the centre of the OK button.
    const Vec2 low = note->convertToWorldSpace(Vec2::ZERO);
    const Vec2 high = note->convertToWorldSpace(Vec2(note->getContentSize().width, note->getContentSize().height));
    const Vec2 ok = engine::TestDriver::worldCentre(popup->getOkButton());
    EXPECT_GT(low.x, panel.getMinX());
    EXPECT_LT(high.x, panel.getMaxX());
    EXPECT_GT(low.y, ok.y);
    // However long the line, what shows of it stays in the box and ends with the typing.
    const engine::Label* shown = box->getDisplayLabel();
    EXPECT_LE(shown->getPositionX() + shown->getContentSize().width, box->getContentSize().width);
    // The label holds fewer characters than the 50 typed: only the display is shortened, not the
    // text of the box.
    EXPECT_LT(shown->getString().size(), 50u);
    // One delete takes the text from 50 to 49 and hides the note. Had the refused 51st character
    // been kept, the line would still be full here.
    driver->pressDelete();
    EXPECT_FALSE(note->isVisible());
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
    // A different letter is used so that a box which overwrote its last character would be caught
    // as well as one that grew.
    driver->typeText("b");
    EXPECT_EQ(popup->getChatString(), std::string(50, 'a'));
    driver->pressDelete();
    driver->typeText("b");
    // 49 letters stay after the delete and the new b takes place 50, so the refused b left nothing
    // behind.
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
        // Both rounds run in one fixture, so the count has to start again for each.
        calls = 0;
        ChatPopup* popup = showPopup();
        ASSERT_NE(popup, nullptr);
        driver->tapNode(popup->getEditBox());
        driver->typeText(typed);
        ASSERT_TRUE(driver->tapNode(popup->getOkButton()));
        driver->step();
        EXPECT_EQ(calls, 1);
        // In the second round sent still holds "hi there" from the first, so finding it empty
        // proves that the callback ran again.
        EXPECT_EQ(sent, typed);
        EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
        // The popup must have left the node tree too, not just the manager's count.
        EXPECT_TRUE(driver->findAll<ChatPopup>().empty());
    }
}

TEST_F(ChatTest, CloseButtonClosesWithoutCallingBack)
{
    ChatPopup* popup = showPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(driver->tapNode(popup->closeButton));
    driver->step();
    // The popup goes away just as after OK, so the count is what tells the two apart.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(driver->findAll<ChatPopup>().empty());
}

class ChatBubbleTest : public ChatTest {
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        status = driver->add(ConnectionStatusLayer::create());
        // A fatal failure in SetUp keeps the test body from running, so the bubble tests can use
        // status without checking it.
        ASSERT_NE(status, nullptr);
        driver->step();
    }
};

TEST_F(ChatBubbleTest, ALineShowsAtTheTopForTwoAndAHalfSecondsInItsBubbleOfThreeAndAHalf)
{
    VoSprite* bubble = status->getChatBubble();
    engine::Label* text = status->getChatText();
    const engine::Size b = bubble->getContentSize();
    // The centre lies half the bubble's height below 720, which puts its top edge on the top of
    // the screen.
    EXPECT_EQ(bubble->getPosition(), Vec2(640.0f, 720.0f - b.height / 2));
    EXPECT_EQ(text->getPosition(), Vec2(b.width / 2, b.height / 2));
    EXPECT_EQ(text->getContentSize(), engine::Size(0.95f * b.width, 0.9f * b.height));
    EXPECT_EQ(text->getColor(), engine::Color3B(25, 25, 0));
    EXPECT_EQ(bubble->getOpacity(), 0);
    EXPECT_EQ(text->getOpacity(), 0);

    chatLine("well played");
    // The text changes in this frame, not in the chatLine call; the sample times below count from
    // here.
    driver->step();
    EXPECT_EQ(text->getString(), "well played");
    // Seconds after the frame that took the line up: 0 transparent, 1 fading, 2 opaque.
    struct Sample {
        float at;
        int bubble;
        int text;
    };
    // The text is opaque from 0.5 to at least 1.95 and gone at 2.5. The bubble fades in with it
    // but stays opaque until at least 3.0 and is gone at 3.5, so for about a second it stands
    // empty.
    const std::vector<Sample> samples = {
        {0.25f, 1, 1}, {0.5f, 2, 2}, {1.95f, 2, 2}, {2.25f, 2, 1}, {2.5f, 2, 0},
        {3.0f, 2, 0},  {3.25f, 1, 0}, {3.5f, 0, 0},
    };
    // Any opacity strictly between 0 and 255 counts as fading, so the samples don't depend on the
    // exact value a frame reaches.
    auto level = [](std::uint8_t opacity) { return opacity == 0 ? 0 : opacity == 255 ? 2 : 1; };
    float elapsed = 0.0f;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        // Sample times are absolute, so only the difference is stepped: from 0.5 to 1.95 that is
        // 1.45 seconds.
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

TEST_F(ChatBubbleTest, AnEmptyLineShowsNoBubbleAndAHugeOneShowsWithoutHarm)
{
    // A line of blanks alone is treated like an empty one: no bubble and no entry in the history.
    // After half a second a real line would be fully opaque.
    for (const std::string empty : {"", "  "}) {
        chatLine(empty);
        driver->stepFor(0.5f);
        EXPECT_EQ(status->getChatBubble()->getOpacity(), 0);
    }
    EXPECT_TRUE(status->getChatHistory().empty());

    const std::string huge(1000, 'w');
    chatLine(huge);
    driver->stepFor(1.0f);
    EXPECT_EQ(status->getChatText()->getString(), huge);
    EXPECT_EQ(status->getChatText()->getOpacity(), 255);
    // The line's area stays the bubble's, however long the line.
    const engine::Size b = status->getChatBubble()->getContentSize();
    EXPECT_EQ(status->getChatText()->getContentSize(), engine::Size(0.95f * b.width, 0.9f * b.height));
}

TEST_F(ChatBubbleTest, AServerThatNamesTheSenderTellsTheOwnReturnFromTheSameWordsOfAnother)
{
    status->chatSentByMe("hi");
    driver->stepFor(0.6f);
    // Own words go to a bubble of their own, apart from the one for lines from the server.
    EXPECT_EQ(status->getOwnChatBubble()->getOpacity(), 255);
    RfbChatMsgClass line;
    line.text = "hi";
    status->chatFromServer(line, std::string("Ann"));
    driver->stepFor(0.6f);
    EXPECT_EQ(status->getChatText()->getString(), "Ann: hi") << "another's words, even the same ones";
    EXPECT_EQ(status->getChatBubble()->getOpacity(), 255);
    // Ann's bubble has now had 0.6 + 3.5 = 4.1 seconds, more than its 3.5, so an opacity above 0
    // later on could only come from the next line.
    driver->stepFor(3.5f);
    // The last argument marks the line as the player's own coming back. It adds nothing to the
    // history either, where chatSentByMe has already put "You: hi".
    status->chatFromServer(line, std::string("Bo"), true);
    driver->stepFor(0.6f);
    EXPECT_EQ(status->getChatBubble()->getOpacity(), 0) << "the own return is not shown again";
    EXPECT_EQ(status->getChatHistory(), (std::vector<std::string>{"You: hi", "Ann: hi"}));
}

TEST_F(ChatBubbleTest, EveryLineOfAFrameIsKeptForTheHistory)
{
    chatLine("first");
    chatLine("second");
    driver->step();
    EXPECT_EQ(status->getChatHistory(), (std::vector<std::string>{"first", "second"}));
    // With the two lines above, kMaxHistory + 7 lines arrive in all, so seven have to be dropped.
    // The newest, numbered kMaxHistory + 4, must be at the back.
    for (std::size_t i = 0; i < ConnectionStatusLayer::kMaxHistory + 5; ++i) {
        chatLine("line " + std::to_string(i));
        driver->step();
    }
    ASSERT_EQ(status->getChatHistory().size(), ConnectionStatusLayer::kMaxHistory);
    EXPECT_EQ(status->getChatHistory().back(), "line " + std::to_string(ConnectionStatusLayer::kMaxHistory + 4));
}

}  // namespace

// The whole chat so far, the latest lines in sight above the box, the earlier ones by drag or
// wheel; no line is drawn above the title's line or below the box's top.
TEST_F(ChatTest, TheHistoryScrollsByDragAndWheelInsideItsFrame)
{
    std::vector<std::string> history;
    for (int i = 1; i <= 20; ++i) {
        history.push_back("Ann: line " + std::to_string(i));
    }
    ChatPopup* popup = ChatPopup::show([](engine::Ref*) {}, history);
    ASSERT_NE(popup, nullptr);
    driver->stepFor(0.5f);
    EXPECT_EQ(popup->getHistoryLabel()->getString().rfind("Ann: line 1\n", 0), 0u) << "every line, oldest first";
    engine::ScrollView* view = popup->getHistoryView();
    ASSERT_NE(view, nullptr);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 0.0f) << "the latest in sight";
    // Offset 0 shows the bottom of the content and the negative minimum shows its top, so
    // scrolling to earlier lines makes the offset smaller.
    EXPECT_LT(view->minContainerOffset().y, 0.0f) << "more than fits";
    const engine::Rect frame = view->getBoundingBox();
    const engine::Size panel = popup->getPopUpSize();
    EXPECT_LE(frame.getMaxY(), panel.height * 0.8f) << "below the title's line";
    EXPECT_GE(frame.getMinY(), popup->getEditBox()->getPositionY()) << "above the box";
    EXPECT_GE(frame.getMinX(), 0.0f);
    EXPECT_LE(frame.getMaxX(), panel.width);

    const Vec2 middle = engine::TestDriver::worldCentre(view);
    EXPECT_TRUE(driver->wheel(middle, 2.0f));
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -2.0f * engine::ScrollView::kWheelStep) << "earlier lines";
    // Dragging up by 30 moves the content up with the finger, so the offset rises towards 0 and
    // the latest lines.
    driver->drag(middle, middle + Vec2(0.0f, 30.0f));
    EXPECT_GT(view->getContentOffset().y, -2.0f * engine::ScrollView::kWheelStep) << "a finger drags back down";
    // Far more turns than needed, to show that the offset stops at its minimum.
    for (int turn = 0; turn < 40; ++turn) {
        driver->wheel(middle, 1.0f);
    }
    EXPECT_FLOAT_EQ(view->getContentOffset().y, view->minContainerOffset().y) << "the first line, and no further";
}
