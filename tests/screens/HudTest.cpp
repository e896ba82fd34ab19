/*
 * Runs the table controls in an offscreen scene and checks what they show, play and send. Most
 * tests build a table with makeHud, feed made-up states through deliver straight into the HUD
 * layer, and act through the driver's taps and keys; the manager stays unconnected. The server
 * fixture connects that same table to a fake server, so that the bytes a button sends can be read
 * back. Popups, preferences, the recorded sounds and the clock are shared by the whole process, so
 * SetUp, TearDown and some tests put them back by hand.
 */
#include "ScreenTestFixture.h"

#include "engine/AudioEngine.h"

#include "app/AppNavigator.h"
#include "app/SceneManager.h"
#include "client/FakeServer.h"
#include "display/UserPreferences.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/UserDefault.h"
#include "net/MsgType.h"
#include "net/RFBClientListClass.h"
#include "net/RfbChatMsgClass.h"
#include "net/RfbClientInfo.h"
#include "net/RfbProtocol.h"
#include "screens/ChatPopup.h"
#include "screens/ConnectionStatusLayer.h"
#include "screens/ExplainScorePopup.h"
#include "screens/GameManager.h"
#include "screens/HUDLayer.h"
#include "ui/ActivityIndicator.h"
#include "ui/GenericTwoButtonPopup.h"
#include "ui/PopupManager.h"
#include "ui/VoSpotLight.h"
#include "ui/VoSprite.h"
#include "util/Clock.h"
#include "util/ServerLog.h"

#include "client/TableManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Vec2;
using namespace std::chrono_literals;

// The id the game manager gives the local player until a server answers.
constexpr int kMe = GameManager::kPlaceholderClientId;
// Must differ from kMe: both seats sit in one state and are looked up by id.
constexpr int kOther = 66001;

// A state of `stage` with the local player's seat (its OK flag as given) and a computer's seat,
// and a score line of a fifteen.
RFBGameStateClass tableState(GameStateStage stage, bool myOk = false, bool withMe = true)
{
    RFBGameStateClass state;
    // Without the local seat the state is what a watcher gets, and `myOk` has no effect.
    if (withMe) {
        state.createNewHandWithId(kMe, true, false);
        state.getHandByID(kMe)->ok = myOk;
    }
    state.createNewHandWithId(kOther, true, true);
    // This one line of 2 points is in each state made here, whatever the stage and even without
    // the local seat. The explain test counts on it.
    RFBHandClass fifteen;
    fifteen.setHandId(kMe);
    fifteen.textId = 1;
    fifteen.score = 2;
    fifteen.addCard(5);
    fifteen.addCard(23);
    state.addScoreHand(fifteen);
    state.setGameStage(stage);
    return state;
}

// The table controls on a running offscreen scene with the game's art, their game manager
// unconnected (the local player is the placeholder id) and the stored settings in memory.
class HudTest : public ScreenTestFixture {
protected:
    void SetUp() override
    {
        ServerLog::setLogLevel(0);
        // The waiting message counts down on the game clock, which the tests move.
        Clock::setManual(100000);
        openScreens(winSize());
        // The spotlight depends on this stored count of OK shows, so each test starts from none.
        UserPreferences::getInstance()->setnumOfOkShowed(0);
    }

    void TearDown() override
    {
        // The manager goes first, while the layers it was given as plain pointers are still in the
        // scene. The indicator and the popups are reached through static accessors, not through
        // the fixture, and are cleared before the scene closes.
        manager.reset();
        ActivityIndicator::hide();
        PopupManager::getInstance()->removeAll();
        SceneManager::destroyInst();
        closeScreens();
        // Undoes the setManual of SetUp; the clock is static and would otherwise stand still for
        // whatever runs next.
        Clock::useSystem();
    }

    // Gives an empty string both when no indicator is up and when it doesn't hold exactly one
    // label, so a match with a real text also proves that there is a single label.
    std::string waitingText() const
    {
        ActivityIndicator* indicator = ActivityIndicator::current();
        if (indicator == nullptr) {
            return "";
        }
        std::vector<engine::Label*> labels = driver->findAll<engine::Label>(indicator);
        return labels.size() == 1 ? labels[0]->getString() : "";
    }

    // Virtual so that a derived fixture can choose another window shape; SetUp asks for it before
    // anything is laid out.
    virtual engine::Size winSize() const { return engine::Size(1280.0f, 720.0f); }

    // Makes the layer and its game manager, lets the buttons slide in and, with `seated`, takes the
    // waiting message away with a first state.
    void makeHud(bool seated = true)
    {
        status = driver->add(ConnectionStatusLayer::create());
        // Only layers made here get the navigator. Tests that call create() without arguments look
        // at the layer alone and never leave the table.
        hud = driver->add(HUDLayer::create(&navigator));
        ASSERT_NE(hud, nullptr);
        // The arguments are the card layer, the status layer, the score board and the HUD; this
        // table has neither cards nor a board.
        manager = clienttest::tableManager(nullptr, status, nullptr, hud);
        hud->setTable(&manager->getView(), manager.get());
        // The buttons start below the window, so a tap before the slide is over would not find
        // them in their places.
        driver->stepFor(1.0f);
        if (seated) {
            // The seat is already OK, so this first state brings up neither the OK button nor its
            // spotlight, and the count of OK shows stays at 0.
            deliver(tableState(STAGE_DEAL, true));
        }
    }

    void deliver(const RFBGameStateClass& state)
    {
        // Goes round the manager, so the tests need no connection to put the layer in a given
        // state.
        hud->gameStateFromServer(state);
        driver->step(2);
    }

    // Finds each two-button popup in the scene, whatever its words. A test that opens another one
    // besides the quit question has to count it too.
    std::vector<GenericTwoButtonPopup*> quitPopups() { return driver->findAll<GenericTwoButtonPopup>(); }

    AppNavigator navigator;
    ConnectionStatusLayer* status = nullptr;
    HUDLayer* hud = nullptr;
    clienttest::ManagerPtr manager;
};

TEST_F(HudTest, TheExpectedWaitCountsDownOnTheGameClock)
{
    // Built without makeHud, whose first state would take the waiting message away.
    HUDLayer* layer = HUDLayer::create();
    ASSERT_NE(layer, nullptr);
    // Set before the layer enters the scene, so the very first text already counts from 31 and not
    // from the layer's own choice of 15 to 24.
    layer->setExpectedWait(31);
    driver->add(layer);
    driver->step();
    EXPECT_EQ(waitingText(), "Finding another player. Expected time 31 seconds");
    // Each number is a further advance, not a total: 31 - 1 = 30, no change at 0, then 30 - 28 =
    // 2, then 1 with "second" in the singular, then 0, which turns to words. Another 60 seconds
    // must not bring up a negative count.
    const std::pair<int, const char*> ticks[] = {
        {1, "Finding another player. Expected time 30 seconds"},
        {0, "Finding another player. Expected time 30 seconds"},
        {28, "Finding another player. Expected time 2 seconds"},
        {1, "Finding another player. Expected time 1 second"},
        {1, "Finding another player. Any moment now"},
        {60, "Finding another player. Any moment now"},
    };
    for (const auto& [seconds, text] : ticks) {
        Clock::advance(seconds);
        driver->step();
        EXPECT_EQ(waitingText(), text) << seconds;
    }
    EXPECT_EQ(driver->findAll<ActivityIndicator>().size(), 1u) << "one indicator, its text replaced";
    layer->removeFromParent();
}

TEST_F(HudTest, TheTableSaysHowToCutWhoDealsWhatToThrowAndWhoseTurnItIs)
{
    makeHud();
    // The notes take the opponent's name from this list, which is why they can say "Computer"
    // although the states carry only ids.
    RFBClientListClass list;
    list.addClient(RfbClientInfo(kMe, "Ann", "", 3));
    list.addClient(RfbClientInfo(kOther, "Computer", "", 4));
    hud->ClientListFromServer(list);
    RFBGameStateClass cut = tableState(STAGE_CUT);
    deliver(cut);
    EXPECT_EQ(hud->getTableNote()->getString(), "Tap the deck to cut: the lower card deals");
    EXPECT_TRUE(hud->getTableNote()->isVisible());
    // A card in the local seat is what marks the cut as made; the stage is unchanged, yet the note
    // goes.
    cut.getHandByID(kMe)->addCard(RfbCardClass(7));
    deliver(cut);
    EXPECT_EQ(hud->getTableNote()->getString(), "") << "cut already";

    RFBGameStateClass deal = tableState(STAGE_DEAL);
    // The owner of the crib is the dealer, so changing this one id switches the note between the
    // two players.
    deal.setCribberId_(kMe);
    deliver(deal);
    EXPECT_EQ(hud->getTableNote()->getString(), "You deal: the crib is yours");
    deal.setCribberId_(kOther);
    deliver(deal);
    EXPECT_EQ(hud->getTableNote()->getString(), "Computer deals: the crib is theirs");
    // Each play says who is to move, and what to do.
    struct Case {
        GameStateStage stage;
        int cards;
        int cribber;
        int turn;
        const char* note;
    };
    // At the discard the number to throw is the cards held less four: 6 gives two, 5 gives one.
    // With 4 there is nothing left to throw, so the note waits for Computer even though the turn
    // id is still the player's. While pegging, the turn id alone decides.
    const Case cases[] = {
        {STAGE_DISCARD, 6, kMe, kMe, "Throw two to your crib"},
        {STAGE_DISCARD, 6, kOther, kMe, "Throw two to Computer's crib"},
        {STAGE_DISCARD, 5, kOther, kMe, "Throw one to Computer's crib"},
        {STAGE_DISCARD, 4, kMe, kMe, "Waiting for Computer"},
        {STAGE_PEGGING, 3, kMe, kMe, "Your turn"},
        {STAGE_PEGGING, 3, kMe, kOther, "Waiting for Computer"},
        {STAGE_SHOW_CRIB, 4, kMe, kMe, "Crib"},
        {STAGE_SHOW_HAND, 4, kMe, kMe, ""},
    };
    for (const Case& c : cases) {
        // A fresh state for each case, or the cards of the earlier cases would add up in the hand.
        RFBGameStateClass state = tableState(c.stage);
        for (int i = 0; i < c.cards; ++i) {
            state.getHandByID(kMe)->addCard(RfbCardClass(1 + i));
        }
        state.setCribberId_(c.cribber);
        state.setCurrentTurnPlayerId(c.turn);
        deliver(state);
        EXPECT_EQ(hud->getTableNote()->getString(), c.note) << c.stage << " " << c.cards;
    }
    // The note is drawn above the spread deck and clear of both hands.
    const float y = hud->getTableNote()->getPositionY() / GameConfig::Ins()->m_winSize.height;
    EXPECT_GT(y, 0.6f);
    EXPECT_LT(y, 0.8f);
}

// The deal is heard once as the cards come, and a bell each time the table comes to wait for the
// player; nothing with the sound effects switched off.
TEST_F(HudTest, TheDealAndThePlayersTurnAreHeardUnlessSoundEffectsAreOff)
{
    makeHud();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // Counts exact matches in the audio engine's record, so the path must be written just as the
    // layer plays it.
    const auto heard = [audio](const char* effect) {
        const std::vector<std::string> calls = audio->getRecordedCalls();
        return std::count(calls.begin(), calls.end(), std::string("playEffect ") + effect);
    };
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        UserPreferences::getInstance()->setSoundEffectsOn(on);
        // The record keeps growing on the shared engine; without this the round with sounds off
        // would still find those of the round before.
        audio->clearRecordedCalls();
        deliver(tableState(STAGE_DEAL));
        RFBGameStateClass discard = tableState(STAGE_DISCARD);
        for (int i = 0; i < 6; ++i) {
            discard.getHandByID(kMe)->addCard(RfbCardClass(1 + i));
        }
        deliver(discard);
        // The same state a second time must ring no second bell: the table was already waiting for
        // the player.
        deliver(discard);
        RFBGameStateClass mine = tableState(STAGE_PEGGING);
        mine.getHandByID(kMe)->addCard(RfbCardClass(9));
        mine.setCurrentTurnPlayerId(kMe);
        deliver(mine);
        // A copy with only the turn changed, so the bell of the next state can come from nothing
        // but the turn returning. In all: discard 1, its repeat 0, mine 1, theirs 0, mine again 1,
        // which makes 3.
        RFBGameStateClass theirs = mine;
        theirs.setCurrentTurnPlayerId(kOther);
        deliver(theirs);
        deliver(mine);
        EXPECT_EQ(heard("sounds/card_dealt.wav"), on ? 1 : 0);
        EXPECT_EQ(heard("sounds/your_turn.wav"), on ? 3 : 0) << "the discard and two turns";
    }
    // The preference outlives the test through its shared instance, so sounds go back on for the
    // others.
    UserPreferences::getInstance()->setSoundEffectsOn(true);
}

TEST_F(HudTest, WaitingMessageNamesFifteenToTwentyFourSecondsUntilAStageIsUnderWay)
{
    const std::string before = "Finding another player. Expected time ";
    const std::string after = " seconds";
    // The wait may differ from layer to layer, so a dozen of them are made and each must fall
    // within the range.
    for (int visit = 0; visit < 12; ++visit) {
        SCOPED_TRACE(visit);
        HUDLayer* layer = driver->add(HUDLayer::create());
        ASSERT_NE(layer, nullptr);
        driver->step();
        ASSERT_NE(ActivityIndicator::current(), nullptr);
        std::vector<engine::Label*> labels = driver->findAll<engine::Label>(ActivityIndicator::current());
        ASSERT_EQ(labels.size(), 1u);
        const std::string shown = labels[0]->getString();
        // Guards the cutting below: with a longer text the subtraction of sizes can't wrap round,
        // and at least one character is left for the number.
        ASSERT_GT(shown.size(), before.size() + after.size()) << shown;
        ASSERT_EQ(shown.substr(0, before.size()), before) << shown;
        ASSERT_EQ(shown.substr(shown.size() - after.size()), after) << shown;
        const std::string number = shown.substr(before.size(), shown.size() - before.size() - after.size());
        // Digits only, so stoi has a number to read and can't throw for want of one.
        ASSERT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << shown;
        const int seconds = std::stoi(number);
        EXPECT_GE(seconds, 15);
        EXPECT_LE(seconds, 24);
        layer->removeFromParent();
    }

    // Leaves out the first state, so the waiting message is still up when the idle one arrives.
    // Idle is not a stage under way and keeps it.
    makeHud(false);
    deliver(tableState(STAGE_IDLE, true, false));
    EXPECT_NE(ActivityIndicator::current(), nullptr);
    // A watcher's first state under way still ends the wait.
    deliver(tableState(STAGE_CUT, true, false));
    EXPECT_EQ(ActivityIndicator::current(), nullptr);
}

TEST_F(HudTest, ButtonsSlideUpIntoTheirPlaces)
{
    // Made by hand because makeHud would already have run the slide, and the start below the
    // window could not be seen.
    hud = driver->add(HUDLayer::create());
    ASSERT_NE(hud, nullptr);
    const float W = 1280.0f;
    const float H = 720.0f;
    driver->step();
    EXPECT_LT(hud->getChatButton()->getPositionY(), 0.0f);
    driver->stepFor(1.0f);

    const engine::Size home = hud->getHomeButton()->getContentSize();
    const engine::Size explain = hud->getExplainButton()->getContentSize();
    const engine::Size chat = hud->getChatButton()->getContentSize();
    // Positions are button centres. In this window OK is at (1024, 144), home fills the top left
    // corner, explain touches the left edge at a height of 288, and chat has its right edge at
    // 1024 and its top edge at 684.
    EXPECT_EQ(hud->getOkButton()->getPosition(), Vec2(0.8f * W, 0.2f * H));
    EXPECT_EQ(hud->getHomeButton()->getPosition(), Vec2(home.width / 2, H - home.height / 2));
    EXPECT_EQ(hud->getExplainButton()->getPosition(), Vec2(explain.width / 2, 0.4f * H));
    EXPECT_EQ(hud->getChatButton()->getPosition(), Vec2(0.8f * W - chat.width / 2, 0.95f * H - chat.height / 2));

    // Before any state: everything but OK, and no spotlight.
    EXPECT_FALSE(hud->getOkButton()->isVisible());
    EXPECT_TRUE(hud->getHomeButton()->isVisible());
    EXPECT_TRUE(hud->getExplainButton()->isVisible());
    EXPECT_TRUE(hud->getChatButton()->isVisible());
    EXPECT_FALSE(hud->getSpotLight()->isVisible());
}

TEST_F(HudTest, OkShowsWhileAShowAwaitsTheLocalPlayerAndExplainDuringTheShows)
{
    struct Case {
        GameStateStage stage;
        bool myOk;
        bool ok;
        bool explain;
    };
    // The columns are the stage, the seat's own OK flag, and whether OK and explain must show. OK
    // needs a show or the end of the game and a seat not yet confirmed; explain follows the stage
    // alone, so a confirmed show hides OK and keeps explain, while the end of the game does the
    // reverse.
    const std::vector<Case> cases = {
        {STAGE_SHOW_HAND, false, true, true},       {STAGE_SHOW_CRIBBER_HAND, false, true, true},
        {STAGE_SHOW_CRIB, false, true, true},       {STAGE_GAME_OVER, false, true, false},
        {STAGE_SHOW_HAND, true, false, true},       {STAGE_PEGGING, false, false, false},
        {STAGE_GAME_OVER_PENDING, false, false, false}, {STAGE_DISCARD, false, false, false},
    };
    makeHud();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stage));
        SCOPED_TRACE(c.myOk);
        deliver(tableState(c.stage, c.myOk));
        EXPECT_EQ(hud->getOkButton()->isVisible(), c.ok);
        EXPECT_EQ(hud->getExplainButton()->isVisible(), c.explain);
        EXPECT_TRUE(hud->getHomeButton()->isVisible());
        EXPECT_TRUE(hud->getChatButton()->isVisible());
    }
}

TEST_F(HudTest, SpotlightOnTheFirstThreeShowsOfOkAndNeverAgain)
{
    makeHud();
    UserPreferences* preferences = UserPreferences::getInstance();
    // `before` is the number of shows already counted: the light comes at 0, 1 and 2 and stays
    // away at 3 and 4, while the count goes on to 5.
    for (int before = 0; before < 5; ++before) {
        SCOPED_TRACE(before);
        ASSERT_EQ(preferences->getnumOfOkShowed(), before);
        deliver(tableState(STAGE_SHOW_HAND));
        EXPECT_TRUE(hud->getOkButton()->isVisible());
        EXPECT_EQ(hud->getSpotLight()->isVisible(), before <= 2);
        EXPECT_EQ(preferences->getnumOfOkShowed(), before + 1);
        // Read from the store itself as well, since the number has to outlive the preferences
        // object.
        EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("numOfOkShowed", 0), before + 1);
        // Confirmed: the button and the light go.
        deliver(tableState(STAGE_SHOW_HAND, true));
        EXPECT_FALSE(hud->getOkButton()->isVisible());
        EXPECT_FALSE(hud->getSpotLight()->isVisible());
    }
    // After five shows the light would stay dark; from 0 again it is lit, and its place can be
    // checked while it is in use.
    preferences->setnumOfOkShowed(0);
    deliver(tableState(STAGE_SHOW_CRIB));
    const Vec2 ok = hud->getOkButton()->getPosition();
    // Offset 50 to the right and 50 up from the button's centre: OK at (1024, 144) puts the light
    // at (1074, 194).
    EXPECT_EQ(hud->getSpotLight()->getPosition(), Vec2(ok.x + 50, ok.y + 50));
    EXPECT_FLOAT_EQ(hud->getSpotLight()->getScale(), 5.0f);
}

TEST_F(HudTest, StatesWithoutTheLocalSeatLeaveOkAndSpotlightAlone)
{
    makeHud();
    deliver(tableState(STAGE_SHOW_HAND));
    ASSERT_TRUE(hud->getOkButton()->isVisible());
    ASSERT_TRUE(hud->getSpotLight()->isVisible());
    // Without a local seat there is no OK flag to judge by, so the button and the light stay as
    // the last state left them. Explain needs only the stage and still goes.
    deliver(tableState(STAGE_PEGGING, false, false));
    EXPECT_TRUE(hud->getOkButton()->isVisible());
    EXPECT_TRUE(hud->getSpotLight()->isVisible());
    EXPECT_FALSE(hud->getExplainButton()->isVisible());
    EXPECT_EQ(UserPreferences::getInstance()->getnumOfOkShowed(), 1);
}

TEST_F(HudTest, BadStatesAndOtherKeysChangeNothingHarmful)
{
    makeHud();
    // No seats at all: even at a show, OK must not come up for a player who isn't in the state.
    RFBGameStateClass empty;
    empty.setGameStage(STAGE_SHOW_HAND);
    deliver(empty);
    EXPECT_FALSE(hud->getOkButton()->isVisible());

    // Stages nobody uses, a huge pile of score lines with cards that do not exist.
    RFBGameStateClass odd = tableState(static_cast<GameStateStage>(77));
    // Negative ids and scores, unknown texts and impossible card numbers in bulk: the layer has to
    // take them all and still hide both buttons, since stage 77 is no show.
    for (int i = 0; i < 200; ++i) {
        RFBHandClass line;
        line.setHandId(-99);
        line.textId = 1000 + i;
        line.score = -i;
        line.addCard(0);
        line.addCard(99);
        odd.addScoreHand(line);
    }
    deliver(odd);
    EXPECT_FALSE(hud->getOkButton()->isVisible());
    EXPECT_FALSE(hud->getExplainButton()->isVisible());

    // None of these may be taken for the back key, including 0 and a negative code.
    for (int key : {0, 7, 9, 27, -1}) {
        driver->keyRelease(key);
    }
    driver->step();
    EXPECT_TRUE(quitPopups().empty());
}

TEST_F(HudTest, BackKeyAndHomeAskTheSameQuestionAndNoLeavesTheTableAsItWas)
{
    makeHud();
    // Both ways run on one table, so the second pass also shows that a NO leaves the question free
    // to be asked again.
    for (const bool viaBackKey : {true, false}) {
        SCOPED_TRACE(viaBackKey ? "back key" : "home");
        if (viaBackKey) {
            driver->keyRelease(HUDLayer::kBackKey);
        } else {
            ASSERT_TRUE(driver->tapNode(hud->getHomeButton()));
        }
        driver->stepFor(0.5f);
        std::vector<GenericTwoButtonPopup*> popups = quitPopups();
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0]->titleLabel->getString(), "QUIT");
        std::vector<engine::Label*> labels = driver->findAll<engine::Label>(popups[0]);
        // The popup holds several labels and their order is not relied on, so the question may be
        // in any of them.
        bool asks = false;
        for (engine::Label* label : labels) {
            asks = asks || label->getString() == "Do you want to quit the game?";
        }
        EXPECT_TRUE(asks);

        // The right button is NO and the left one is YES; the other tests rely on the same sides.
        ASSERT_TRUE(driver->tapNode(popups[0]->rightButton));
        driver->step();
        EXPECT_TRUE(quitPopups().empty());
        // The same layer in the current scene and still running: the table was neither rebuilt nor
        // paused.
        EXPECT_EQ(hud->getParent(), driver->scene());
        EXPECT_TRUE(hud->isRunning());
    }
}

TEST_F(HudTest, TheQuitQuestionIsAskedOnceHoweverOftenItIsAskedFor)
{
    makeHud();
    const struct {
        const char* name;
        int backKeys;
        bool homeFirst;
    } cases[] = {
        {"three presses of the back key", 3, false},
        {"home, then the back key twice", 2, true},
    };
    // Both cases make three requests. The back key closes a question that is already open, so they
    // go ask, close, ask, and exactly one question is left at the end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.homeFirst) {
            ASSERT_TRUE(driver->tapNode(hud->getHomeButton()));
            driver->step();
        }
        for (int i = 0; i < c.backKeys; ++i) {
            driver->keyRelease(HUDLayer::kBackKey);
            driver->step();
        }
        driver->stepFor(0.5f);
        std::vector<GenericTwoButtonPopup*> popups = quitPopups();
        ASSERT_EQ(popups.size(), 1u);
        // The manager's own count is checked beside the scene: a popup gone from one but kept in
        // the other would still get in the way of the next back key.
        EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 1);
        // One NO is all it takes to be back at the table.
        ASSERT_TRUE(driver->tapNode(popups[0]->rightButton));
        driver->step();
        EXPECT_TRUE(quitPopups().empty());
        EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
    }
    // Once answered, the question can be asked again.
    driver->keyRelease(HUDLayer::kBackKey);
    driver->step();
    EXPECT_EQ(quitPopups().size(), 1u);
}

TEST_F(HudTest, TheBackKeyClosesThePopupsOnTopOneByOneBeforeAskingToQuit)
{
    makeHud();
    ASSERT_TRUE(driver->tapNode(hud->getHomeButton()));
    driver->step();
    // Kept while it is the only popup, so that after the first back key the one left can be proved
    // to be this one and not the one opened above it.
    GenericTwoButtonPopup* question = quitPopups().front();
    GenericTwoButtonPopup* above = GenericTwoButtonPopup::show("NOTE", "Something on top", "A", "B");
    ASSERT_NE(above, nullptr);
    driver->stepFor(0.5f);
    ASSERT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 2);

    // Three presses from here: the first takes the upper popup, the second the question, and the
    // third finds a bare table and asks anew.
    driver->keyRelease(HUDLayer::kBackKey);
    driver->step();
    ASSERT_EQ(quitPopups().size(), 1u) << "the top one went";
    EXPECT_EQ(quitPopups().front(), question);
    driver->keyRelease(HUDLayer::kBackKey);
    driver->step();
    EXPECT_TRUE(quitPopups().empty());
    EXPECT_TRUE(hud->isRunning()) << "closing the question is no answer";
    driver->keyRelease(HUDLayer::kBackKey);
    driver->step();
    EXPECT_EQ(quitPopups().size(), 1u) << "over the bare table the back key asks";
}

TEST_F(HudTest, YesAndNoLookDifferent)
{
    makeHud();
    driver->keyRelease(HUDLayer::kBackKey);
    driver->stepFor(0.5f);
    std::vector<GenericTwoButtonPopup*> popups = quitPopups();
    ASSERT_EQ(popups.size(), 1u);
    // Beside the words, inside the rim of each button.
    auto face = [&](engine::Node* button) {
        // Measured in the button's own coordinates and then turned into scene ones: a button of
        // 200 by 80 is sampled at (24, 40).
        const engine::Size size = button->getContentSize();
        return driver->pixelAt(button->convertToWorldSpace(Vec2(size.width * 0.12f, size.height * 0.5f)));
    };
    const engine::Color4B yes = face(popups[0]->leftButton);
    const engine::Color4B no = face(popups[0]->rightButton);
    // Compares channels with each other and not with fixed colours, so the art may change shade:
    // red 200 over green 60 passes, red 100 over green 60 doesn't.
    EXPECT_GT(yes.r, yes.g + 60) << "YES is red";
    EXPECT_GT(no.g, no.r + 40) << "NO is green";
}

TEST_F(HudTest, YesReturnsToTheMainMenu)
{
    makeHud();
    // Kept only to compare addresses once the scene has changed; the old scene must not be used
    // after YES.
    engine::Scene* table = driver->scene();
    driver->keyRelease(HUDLayer::kBackKey);
    driver->stepFor(0.5f);
    std::vector<GenericTwoButtonPopup*> popups = quitPopups();
    ASSERT_EQ(popups.size(), 1u);
    ASSERT_TRUE(driver->tapNode(popups[0]->leftButton));
    driver->step();
    engine::Scene* now = driver->scene();
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, table);
    // The menu is recognised by its description, so this test needs no header of that layer.
    EXPECT_NE(driver->find([](engine::Node* n) { return n->getDescription() == "MainMenuLayer"; }), nullptr);
    EXPECT_EQ(driver->findAll<HUDLayer>().size(), 0u);
}

TEST_F(HudTest, ExplainOpensThePopupWithTheScoreLinesOfTheLatestState)
{
    makeHud();
    deliver(tableState(STAGE_SHOW_HAND));
    ASSERT_TRUE(driver->tapNode(hud->getExplainButton()));
    driver->step();
    std::vector<ExplainScorePopup*> popups = driver->findAll<ExplainScorePopup>();
    ASSERT_EQ(popups.size(), 1u);
    // The state from makeHud carried the same fifteen, so 2 points and one cell also prove that a
    // new state replaces the old lines; if they piled up, the total would be 4.
    EXPECT_EQ(popups[0]->getTotalScore(), 2);
    EXPECT_EQ(popups[0]->titleLabel->getString(), "Total Score = 2");
    EXPECT_EQ(popups[0]->numberOfCellsInTableView(popups[0]->getTableView()), 1);
}

// Against a server played by the test: what the buttons send.
class HudWithServerTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        // The port has to be stored before the manager is told to connect. The tests of this
        // fixture get their table from here and don't call makeHud themselves.
        engine::UserDefault::getInstance()->setIntegerForKey("serverPort", server.port());
        makeHud();
        manager->triggerConnection();
        ASSERT_TRUE(server.accept());
        ASSERT_EQ(server.handshake(), RfbProtocol::versionMessage());
        // Takes the three messages that the client sends on connecting, so the first read in a
        // test gets what its own button sent.
        for (int request = 0; request < 3; ++request) {
            ASSERT_FALSE(server.readMessageSkippingPings().empty());
        }
        // The connection may turn up on the manager a little after the handshake, so this waits
        // for it instead of looking once.
        ASSERT_TRUE(clienttest::eventually([&] { return manager->getConnection() != nullptr; }));
    }

    // Sends a chat line through the popup after typing `typed`.
    void sendChat(const std::string& typed)
    {
        // The edit box is tapped first so that it has the keyboard when the text comes. The popup
        // must close on OK whatever was typed, an empty line included.
        ASSERT_TRUE(driver->tapNode(hud->getChatButton()));
        driver->stepFor(0.5f);
        std::vector<ChatPopup*> popups = driver->findAll<ChatPopup>();
        ASSERT_EQ(popups.size(), 1u);
        ASSERT_TRUE(driver->tapNode(popups[0]->getEditBox()));
        driver->typeText(typed);
        ASSERT_TRUE(driver->tapNode(popups[0]->getOkButton()));
        driver->step();
        EXPECT_TRUE(driver->findAll<ChatPopup>().empty());
    }

    // Outlives TearDown, so the manager and its connection are gone before the server is.
    clienttest::FakeServer server;
};

TEST_F(HudWithServerTest, OkSendsOneConfirmation)
{
    deliver(tableState(STAGE_SHOW_HAND));
    ASSERT_TRUE(hud->getOkButton()->isVisible());
    ASSERT_TRUE(driver->tapNode(hud->getOkButton()));
    // The client sends pings on its own; skipping them leaves only what the tap caused.
    clienttest::Bytes ok = server.readMessageSkippingPings();
    ASSERT_FALSE(ok.empty());
    EXPECT_EQ(ok[0], static_cast<char>(rfbOk));
    // The button stays until the server's answer; nothing more was sent.
    EXPECT_TRUE(hud->getOkButton()->isVisible());
    // A short limit, because silence is the expected result here: the read waits 300 ms, and an
    // empty answer means that no second message came.
    server.setReadTimeout(300ms);
    EXPECT_TRUE(server.readMessageSkippingPings().empty());
}

TEST_F(HudWithServerTest, TypedChatGoesOutWithZeroWordsAndAtMostFiftyCharacters)
{
    struct Case {
        std::string typed;
        std::string sent;
    };
    // Nine characters pass unchanged; sixty are cut to the first fifty.
    const std::vector<Case> cases = {
        {"good game", "good game"},
        {std::string(60, 'x'), std::string(50, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        sendChat(c.typed);
        clienttest::Bytes message = server.readMessageSkippingPings();
        ASSERT_FALSE(message.empty());
        ASSERT_EQ(message[0], static_cast<char>(rfbChat));
        RfbChatMsgClass line;
        ASSERT_GT(line.parseFromBuff(message.data(), static_cast<int>(message.size())), 0);
        EXPECT_EQ(line.word1, 0);
        EXPECT_EQ(line.word2, 0);
        EXPECT_EQ(line.text, c.sent);
    }
}

TEST_F(HudWithServerTest, AnEmptyLineSendsNothingAndShowsNoBubble)
{
    for (const std::string typed : {"", "   "}) {
        SCOPED_TRACE("'" + typed + "'");
        sendChat(typed);
        // A line that does go out has its bubble fully opaque after this half second, as the next
        // test sees, so an opacity of 0 means none was started.
        driver->stepFor(0.5f);
        EXPECT_EQ(status->getOwnChatBubble()->getOpacity(), 0);
        EXPECT_EQ(status->getChatBubble()->getOpacity(), 0);
    }
    EXPECT_TRUE(status->getChatHistory().empty());
    server.setReadTimeout(300ms);
    EXPECT_TRUE(server.readMessageSkippingPings().empty()) << "nothing went out";
}

TEST_F(HudWithServerTest, TheOwnLineIsShownAsTheirsAndItsReturnIsNotTakenForTheOpponents)
{
    sendChat("good game");
    ASSERT_FALSE(server.readMessageSkippingPings().empty());
    driver->stepFor(0.5f);
    // Shown at once, in the player's own bubble below the board, never in the one at the top.
    VoSprite* own = status->getOwnChatBubble();
    VoSprite* theirs = status->getChatBubble();
    EXPECT_EQ(status->getOwnChatText()->getString(), "good game");
    EXPECT_EQ(own->getOpacity(), 255);
    EXPECT_EQ(theirs->getOpacity(), 0);
    // The own bubble ends below 360 and theirs begins above 576 in this window, so the two can't
    // be confused or overlap.
    EXPECT_LT(own->getBoundingBox().getMaxY(), 0.5f * 720.0f);
    EXPECT_GT(theirs->getBoundingBox().getMinY(), 0.8f * 720.0f);

    // The server sends the line back to its sender: it is not shown again, and not as theirs.
    server.send(clienttest::chatMessage("good game"));
    // The scene is stepped on each try, since an incoming message needs running frames to reach
    // the layers. The history holds one entry: the returned line must not add a second.
    ASSERT_TRUE(clienttest::eventually([&] {
        driver->step();
        return status->getChatHistory().size() == 1;
    }));
    // Gives a bubble shown by mistake the time to appear before it is ruled out.
    driver->stepFor(0.5f);
    EXPECT_EQ(theirs->getOpacity(), 0);

    // The opponent's lines are theirs, the same words included once the return has come.
    for (const std::string said : {"thanks", "good game"}) {
        SCOPED_TRACE(said);
        server.send(clienttest::chatMessage(said));
        ASSERT_TRUE(clienttest::eventually([&] {
            driver->step();
            return status->getChatText()->getString() == said && theirs->getOpacity() > 0;
        }));
        driver->stepFor(3.5f);
    }
    // One return uses up the match with the own line: the later "good game" stands without "You:
    // ", as the opponent's.
    EXPECT_EQ(status->getChatHistory(), (std::vector<std::string>{"You: good game", "thanks", "good game"}));

    // The chat popup shows the lines so far, the latest at the bottom.
    ASSERT_TRUE(driver->tapNode(hud->getChatButton()));
    driver->stepFor(0.5f);
    std::vector<ChatPopup*> popups = driver->findAll<ChatPopup>();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->getHistoryLabel()->getString(), "You: good game\nthanks\ngood game");
}

// The controls on a phone held upright.
class HudPortraitTest : public HudTest {
protected:
    engine::Size winSize() const override { return engine::Size(720.0f, 1280.0f); }
};

TEST_F(HudPortraitTest, ButtonsStayOnScreenAndApart)
{
    makeHud();
    // An unconfirmed show is a state in which all four buttons are visible, so their real layout
    // is compared.
    deliver(tableState(STAGE_SHOW_HAND));
    std::vector<engine::Rect> boxes;
    for (engine::MenuItemSprite* button :
         {hud->getOkButton(), hud->getHomeButton(), hud->getExplainButton(), hud->getChatButton()}) {
        const engine::Rect box = button->getBoundingBox();
        // Buttons may sit flush with an edge, where float rounding could put a side a hair outside
        // the window.
        const float slack = 0.01f;
        EXPECT_GE(box.getMinX(), -slack);
        EXPECT_GE(box.getMinY(), -slack);
        EXPECT_LE(box.getMaxX(), 720.0f + slack);
        EXPECT_LE(box.getMaxY(), 1280.0f + slack);
        // Each box is held against those before it, 0 + 1 + 2 + 3 = 6 comparisons, which covers
        // each pair once.
        for (const engine::Rect& other : boxes) {
            EXPECT_FALSE(box.intersectsRect(other));
        }
        boxes.push_back(box);
    }
}

}  // namespace
