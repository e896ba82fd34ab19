/*
 * Drives the app and up to two more copies of it against the app's own server, and checks how two
 * people meet at a table by a code, how bad codes are answered and how a finished game leads to
 * another. The fixture stores one port both as the server's and as the online server's before
 * launching, so the copies end in one lobby, which a test can also reach directly under the
 * server's lock. Two kinds of time matter: the shared Clock, which tests move by hand, and the
 * frames' time, on which the popups count down. Preferences are shared by the copies as well, so
 * names are switched around each opening.
 */
#include "shell/ShellTestSupport.h"

#include "app/MainMenuLayer.h"
#include "app/SceneManager.h"
#include "display/UserPreferences.h"
#include "engine/ControlButton.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/UserDefault.h"
#include "screens/FriendCodePopup.h"
#include "screens/FriendTableFlow.h"
#include "screens/FriendTexts.h"
#include "screens/JoinFriendPopup.h"
#include "screens/RematchPopup.h"
#include "server/GameServer.h"
#include "server/Lobby.h"
#include "server/ServerConfig.h"
#include "ui/GenericTwoButtonPopup.h"
#include "ui/PopupManager.h"
#include "util/Clock.h"

#include <filesystem>
#include <thread>

namespace {

std::string shotPath(const std::string& name)
{
    // Does nothing when the directory is already there, so a test can save its picture whether it
    // runs alone or after others.
    std::filesystem::create_directories(CRIB_SHOT_DIR);
    return std::string(CRIB_SHOT_DIR) + "/" + name;
}

// The app and other copies of it at the app's own server, which each reaches as its online server
// over TCP on 127.0.0.1.
class FriendTables : public ShellTest {
protected:
    // The ports go into the settings before launch(), so that the app starts with its own server
    // and its online server at the same address. The code's lifetime is set afterwards, and
    // useSettings() hands the changed configuration to the server that is already running.
    void SetUp() override
    {
        ShellTest::SetUp();
        const int port = freePort();
        engine::UserDefault* settings = engine::UserDefault::getInstance();
        settings->setIntegerForKey(AppDelegate::kServerPortKey, port);
        settings->setStringForKey("remoteServerHost", "127.0.0.1");
        settings->setIntegerForKey("remoteServerPort", port);
        // Without a stored name the menu entries would open the name popup instead of a table.
        UserPreferences::getInstance()->setUsername("Bo");
        UserPreferences::getInstance()->setProfilePicId(3);
        launch();
        ServerConfig::getInst().m_friendCodeSeconds = kCodeSeconds;
        GameServer::inst()->useSettings(ServerConfig::getInst());
        driver->step(20);
    }

    void TearDown() override
    {
        // The copies are closed while the app is still up. As members of the fixture they would
        // otherwise be destroyed only after ShellTest::TearDown() had run.
        ann.close();
        cy.close();
        ShellTest::TearDown();
    }

    // Long enough to outlast the 40 seconds waited in the code popup's test, short enough to be
    // run down a second at a time. It is also the "1:00" that popup starts from.
    static constexpr int kCodeSeconds = 60;

    // Looked up afresh on each call, because a change of scene replaces or clears these objects.
    // Waits that may begin before the table is up test flow() for null first.
    FriendTableFlow* flow() const { return SceneManager::getInst()->m_friendFlow; }
    GameManager* manager() const { return SceneManager::getInst()->m_gameManager; }
    HUDLayer* hud() const { return SceneManager::getInst()->m_hudLayer; }

    // A failed ASSERT here ends this helper and not the test, so a caller cannot take for granted
    // that the table has come up.
    void tapEntry(const char* label)
    {
        MainMenuLayer* menu = findFirst<MainMenuLayer>();
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->entryButton(label), nullptr) << label;
        ASSERT_TRUE(driver->tapNode(menu->entryButton(label)));
    }

    // Another copy of the app, named `name`, asking for its seat as `seating`.
    void openOther(OtherApp& other, const std::string& name, TableSeating seating)
    {
        // The copy shares the preferences object with the app. "Bo" is put back before a frame
        // runs, so the copy has to take its name within open().
        UserPreferences::getInstance()->setUsername(name);
        UserPreferences::getInstance()->setIsSinglePlayerPreferred(false);
        other.seating = seating;
        other.open();
        UserPreferences::getInstance()->setUsername("Bo");
        // Callers go straight on to read the copy's code or send one from it, so the helper
        // returns once the copy is ready for that.
        ASSERT_TRUE(pumpUntil([&] { return other.manager->getView().friendReady; }));
    }

    // The code of the table `other` opened for a friend.
    std::string codeOf(OtherApp& other)
    {
        // ASSERT cannot be used in a function that returns a value. A code that never opens is
        // therefore reported by EXPECT and comes back as an empty string, which the first test
        // catches by checking for a length of 5.
        EXPECT_TRUE(pumpUntil([&] {
            const auto& code = other.manager->getView().friendCode;
            return code && code->state == RfbFriendCodeState::Open;
        }));
        const auto& code = other.manager->getView().friendCode;
        return code ? code->code : std::string();
    }

    // Types into the code field of the app's join popup, replacing what it holds.
    void type(const std::string& text)
    {
        JoinFriendPopup* popup = flow()->joinPopup();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(driver->tapNode(popup->m_editBox));
        // More deletes than the five letters of a code, so nothing of the previous entry is left
        // in front of the new text.
        driver->pressDelete(8);
        driver->typeText(text);
        driver->step(2);
    }
    // Frames with the clock moving a second every `clockEvery`, the app's player tapping what the
    // table offers (the OKs, the cut, the discard, the pegging), until `done` or `frames` frames.
    bool playUntil(const std::function<bool()>& done, int frames, int clockEvery = 2)
    {
        // Far enough back for a tap in the very first frame: 1 - (-10) is 11, past the gap of 6.
        // After a tap in frame 12 the next can come in frame 18, which gives the table time to
        // react before it is tapped again.
        int lastTap = -10;
        for (int frame = 1; frame <= frames; ++frame) {
            if (done()) {
                return true;
            }
            driver->step();
            // With the default of 2, 400 frames move the clock 200 seconds. That is what makes the
            // turn limits of a player who does nothing run out.
            if (frame % clockEvery == 0) {
                Clock::advance(1);
            }
            // A real pause, since the server is reached over TCP and needs actual time, not just
            // frames, to answer.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (frame - lastTap < 6) {
                continue;
            }
            // The OK button goes before the cards. The `continue` keeps it to one tap a frame, so
            // a card is not tapped in the same frame as the OK.
            if (hud()->getOkButton()->isVisible()) {
                driver->tapNode(hud()->getOkButton());
                lastTap = frame;
                continue;
            }
            // The stage the HUD shows decides, not the one the view holds, so that the tap suits
            // what is on the screen.
            const GameStateStage stage = static_cast<GameStateStage>(hud()->getShownStage());
            if (stage == STAGE_CUT || stage == STAGE_DISCARD || stage == STAGE_PEGGING) {
                // Null means there is nothing to tap yet. lastTap then stays as it was, and the
                // next frame tries again without waiting out the gap.
                if (engine::Node* next = nextTap(stage)) {
                    driver->tapNode(next);
                    lastTap = frame;
                }
            }
        }
        // Asked once more, so that a condition met by the last frame still counts.
        return done();
    }

    // The app's room, under the server lock.
    template <typename F>
    void withAppRoom(F&& f)
    {
        // The callback runs with the server's lock held, so it should only look at or change the
        // room and never pump frames or wait for the server. When the app has no room, the ASSERT
        // leaves the inner lambda: the failure is recorded and the callback is not run.
        const int me = manager()->getMyClientId();
        GameServer::inst()->withLobby([&](Lobby& lobby) {
            GameRoom* room = lobby.roomOf(me);
            ASSERT_NE(room, nullptr);
            f(*room);
        });
    }

    // The score board's game-over screen, while it is up.
    GenericTwoButtonPopup* gameOverScreen()
    {
        // Both the type and the tag are needed, because the same popup class serves other
        // questions too, such as the one about leaving the game.
        for (Popup* popup : PopupManager::getInstance()->listed()) {
            if (auto* screen = dynamic_cast<GenericTwoButtonPopup*>(popup); screen != nullptr && screen->getTag() == ScoreBoardLayer::kEndPopupTag) {
                return screen;
            }
        }
        return nullptr;
    }

    // Neither copy runs until openOther() opens it, but TearDown() closes both whether a test used
    // them or not.
    OtherApp ann;
    OtherApp cy;
};

TEST_F(FriendTables, TwoAppsMeetByTheCodeTypedAndPlayADeal)
{
    // The other copies run on the table's scene, so they come once the app is at its table.
    tapEntry(FriendTexts::kJoinFriend);
    ASSERT_NE(flow(), nullptr);
    // The popup alone is not enough: the link to the server has to be ready as well before a code
    // can be sent.
    ASSERT_TRUE(pumpUntil([&] { return flow()->joinPopup() != nullptr && manager()->getView().friendReady; }));
    openOther(ann, "Ann", TableSeating::OpenForFriend);
    const std::string code = codeOf(ann);
    // Also stops the test when codeOf() came back empty.
    ASSERT_EQ(code.size(), 5u);
    // Letters and digits no code has are not taken; lower case is taken as upper case.
    type("o1l0i");
    JoinFriendPopup* popup = flow()->joinPopup();
    EXPECT_EQ(std::string(popup->m_editBox->getText()), "");
    std::string typed;
    for (char c : code) {
        // The cast matters because tolower() is undefined for a negative char.
        typed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    type(typed);
    EXPECT_EQ(popup->m_editBox->getText(), code);
    EXPECT_TRUE(driver->saveScreenshot(shotPath("friend-code-typed.png")));

    ASSERT_TRUE(driver->tapNode(popup->m_joinButton));
    // The message is put together only if the wait failed. The popup is then still up, so reading
    // its answer through the pointer is valid; after a success it would not be.
    ASSERT_TRUE(pumpUntil([&] { return flow()->joinPopup() == nullptr; })) << popup->m_answer->getString();
    ASSERT_TRUE(pumpUntil([&] {
        const auto& friendCode = ann.manager->getView().friendCode;
        return friendCode && friendCode->state == RfbFriendCodeState::Joined;
    }));
    // The joiner's own view must now list both people, and the hand looked up below must be Ann's:
    // together they show that the app moved to her table.
    EXPECT_EQ(manager()->getView().clients.clients.size(), 2u);
    const int annId = ann.manager->getMyClientId();
    EXPECT_NE(manager()->getView().state.getHandByID(annId), nullptr) << "at Ann's table, with no computer";

    // A whole deal, the other copy played for by its turn limits, to the next deal.
    bool sawShowCrib = false;
    // The first deal passes through STAGE_DISCARD too, so that stage ends the wait only after the
    // crib has been shown. The flag is kept outside the lambda because the two stages are seen in
    // different frames.
    ASSERT_TRUE(playUntil(
        [&] {
            const GameStateStage stage = manager()->getView().state.getGameStage();
            sawShowCrib = sawShowCrib || stage == STAGE_SHOW_CRIB;
            return sawShowCrib && stage == STAGE_DISCARD;
        },
        4000));
    // Ann never taps, and her turns run out one after another. That must not turn her hand into a
    // computer's.
    for (const RFBHandClass& hand : manager()->getView().state.hands) {
        EXPECT_FALSE(hand.IsBot()) << hand.getId();
    }
}

TEST_F(FriendTables, WrongUsedAndExpiredCodesAndTooManyTriesAreEachSaidSo)
{
    tapEntry(FriendTexts::kJoinFriend);
    ASSERT_TRUE(pumpUntil([&] { return flow() != nullptr && flow()->joinPopup() != nullptr && manager()->getView().friendReady; }));
    openOther(ann, "Ann", TableSeating::OpenForFriend);
    const std::string used = codeOf(ann);
    openOther(cy, "Cy", TableSeating::JoinFriend);
    // Cy's request goes straight to the manager, so the one join popup on the screen stays the
    // app's own and the code is used up by somebody else.
    ASSERT_TRUE(cy.manager->sendJoinByCode(used));
    ASSERT_TRUE(pumpUntil([&] { return cy.manager->getView().codeAnswer.has_value(); }));
    ASSERT_EQ(cy.manager->getView().codeAnswer->result, RfbJoinByCodeResult::Joined);
    JoinFriendPopup* popup = flow()->joinPopup();
    // Types a code, presses Join and returns the text that answers it. Because the tap replaces
    // the old text at once, the same answer twice running, as in the loop of wrong codes below, is
    // still recognised as a new one. The popup stays up after a refusal, so one pointer serves the
    // whole test.
    const auto answer = [&](const std::string& code) {
        type(code);
        EXPECT_TRUE(driver->tapNode(popup->m_joinButton));
        // The tap says it is looking at once; the server's answer replaces that.
        EXPECT_TRUE(pumpUntil([&] { return popup->m_answer->getString() != "Looking for the table…"; }));
        return popup->m_answer->getString();
    };
    EXPECT_EQ(answer(used), "That code was already used");
    std::string wrong = used;
    // Changes one letter for another that a code may have: an 'A' becomes 'B', anything else
    // becomes 'A'. The result can be typed but differs from the used code.
    wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
    EXPECT_EQ(answer(wrong), "Wrong code");
    type("AB");
    ASSERT_TRUE(driver->tapNode(popup->m_joinButton));
    // Two frames and no wait for the server, since this answer is the popup's own.
    driver->step(2);
    EXPECT_EQ(popup->m_answer->getString(), "A code has 5 letters") << "a code cut short is not sent";

    // A code that ran out while its table waited.
    ann.close();
    // The same object opened again gets a table and a code of its own; the used code stays used.
    openOther(ann, "Ann", TableSeating::OpenForFriend);
    const std::string late = codeOf(ann);
    // The clock goes up a second at a time, with frames and a real pause between. In one jump of
    // 60 the clients would look silent to the server for that long, and it drops clients that are
    // silent past its limit.
    for (int s = 0; s < kCodeSeconds; ++s) {
        Clock::advance(1);
        driver->step(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(pumpUntil([&] { return ann.manager->getView().friendCode->state == RfbFriendCodeState::Expired; }));
    EXPECT_EQ(answer(late), "That code has expired");

    // The misses of the minute before are behind it: five in this one, and the next is not even
    // looked at.
    wrong[1] = wrong[1] == 'C' ? 'D' : 'C';
    // The expired code just tried counts as a miss as well: 1 and these 4 make 5, so the sixth try
    // is the one refused.
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(answer(wrong), "Wrong code") << n;
    }
    // The code sent here was answered "expired" a moment ago. A different answer now shows that
    // the limit is checked before the code is.
    const std::string refused = answer(late);
    ASSERT_EQ(manager()->getView().codeAnswer->result, RfbJoinByCodeResult::TooManyTries);
    // The wait depends on when the misses fell, so the text is compared with the figure the server
    // sent and not with a fixed number.
    EXPECT_EQ(refused, "Too many tries: wait " + std::to_string(manager()->getView().codeAnswer->waitSeconds) + " s");
    EXPECT_GT(manager()->getView().codeAnswer->waitSeconds, 0);
    EXPECT_TRUE(driver->saveScreenshot(shotPath("friend-too-many-tries.png")));

    // Cancel goes back to the menu.
    ASSERT_TRUE(driver->tapNode(popup->m_cancelButton));
    driver->step(2);
    EXPECT_NE(findFirst<MainMenuLayer>(), nullptr);
}

TEST_F(FriendTables, TheCodeIsShownLargeAndTheComputerMayPlayInstead)
{
    tapEntry(FriendTexts::kPlayFriend);
    ASSERT_TRUE(pumpUntil([&] { return flow() != nullptr && flow()->codePopup() != nullptr && manager()->getView().friendCode; }));
    FriendCodePopup* popup = flow()->codePopup();
    const std::string code = manager()->getView().friendCode->code;
    EXPECT_EQ(popup->m_code->getString(), FriendTexts::spaced(code));
    EXPECT_EQ(popup->m_status->getString(), "It works once, for 1:00");
    // Frames move the countdown here, with the Clock left alone. 60 less 1.1 leaves 58.9, shown as
    // 0:59; the extra tenth keeps the check clear of the change from one second to the next.
    driver->stepFor(1.1f);
    EXPECT_EQ(popup->m_status->getString(), "It works once, for 0:59") << "counted down";
    driver->stepFor(0.5f);
    EXPECT_TRUE(driver->saveScreenshot(shotPath("friend-code-shown.png")));

    // No computer sits down while the code works, however long the wait.
    for (int s = 0; s < 40; ++s) {
        // Forty seconds in all: longer than the 30 an ordinary table looks for an opponent before
        // the computer sits down, and shorter than the 60 the code lives.
        Clock::advance(1);
        driver->step(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    withAppRoom([](GameRoom& room) { EXPECT_TRUE(room.m_bots.empty()); });

    ASSERT_TRUE(driver->tapNode(popup->m_computerButton));
    // The computer counts as a client of the table, so the list grows from one to two. The room's
    // m_bots, checked below, tells that the newcomer is no person.
    ASSERT_TRUE(pumpUntil([&] { return manager()->getView().clients.clients.size() == 2u; }));
    EXPECT_EQ(flow()->codePopup(), nullptr);
    withAppRoom([](GameRoom& room) { EXPECT_EQ(room.m_bots.size(), 1u); });
}

TEST_F(FriendTables, WithoutTheOnlineServerNoTableIsOpenedOnTheAppsOwn)
{
    // Nothing listens at the online server's port: the table falls back to the app's own server.
    engine::UserDefault::getInstance()->setIntegerForKey("remoteServerPort", freePort());
    // The port was changed after launch(). That is early enough, because the online server is
    // first contacted when a table is opened.
    tapEntry(FriendTexts::kPlayFriend);
    ASSERT_TRUE(pumpUntil([&] { return flow() != nullptr && manager()->getView().friendReady; }));
    ASSERT_TRUE(pumpUntil([&] { return flow()->codePopup() != nullptr; }));
    FriendCodePopup* popup = flow()->codePopup();
    EXPECT_EQ(popup->m_status->getString(), FriendTexts::kFriendOffline);
    EXPECT_FALSE(popup->m_computerButton->isVisible());
    // An absence proves little at once, so a few frames go by in which a request sent by mistake
    // could show itself.
    driver->step(10);
    EXPECT_FALSE(manager()->getView().friendCode.has_value()) << "no code is asked for";
    ASSERT_TRUE(driver->tapNode(popup->m_cancelButton));
    driver->step(2);
    EXPECT_NE(findFirst<MainMenuLayer>(), nullptr);
}

TEST_F(FriendTables, BothAskingForAnotherGameStartsItWithTheOtherDealing)
{
    tapEntry(FriendTexts::kJoinFriend);
    ASSERT_TRUE(pumpUntil([&] { return flow() != nullptr && manager()->getView().friendReady; }));
    openOther(ann, "Ann", TableSeating::OpenForFriend);
    const std::string code = codeOf(ann);
    // Sent without the popup, as typing and tapping have a test of their own.
    ASSERT_TRUE(manager()->sendJoinByCode(code));
    ASSERT_TRUE(pumpUntil([&] { return flow()->joinPopup() == nullptr; }));
    // Compared by the order of the stages, so the wait also ends if the game has already gone past
    // the discard.
    ASSERT_TRUE(playUntil([&] { return manager()->getView().state.getGameStage() >= STAGE_DISCARD; }, 400));
    const int firstDealer = manager()->getView().state.getCribberId_();

    // Ann wins the game.
    const int annId = ann.manager->getMyClientId();
    // Sets the winning score of 121 on the server's own state and lets the room find the end by
    // its usual check. Both happen under one lock, so the server cannot act on the score in
    // between.
    withAppRoom([&](GameRoom& room) {
        room.getCurrentGameState()->getHandByID(annId)->score = 121;
        room.checkIfGameOver();
    });
    ASSERT_TRUE(pumpUntil([&] { return flow()->rematchPopup() != nullptr; }, 3));
    RematchPopup* popup = flow()->rematchPopup();
    EXPECT_EQ(popup->m_countdown->getString(), "30 s to answer");
    // The score board's game-over screen comes up too, under the question.
    ASSERT_TRUE(pumpUntil([&] { return gameOverScreen() != nullptr; }));
    driver->step(10);
    // Games won in this match, not points: the app's player stands on the left with 0, Ann on the
    // right with 1.
    EXPECT_EQ(popup->m_score->getString(), "Bo  0 – 1  Ann");
    ASSERT_TRUE(ann.manager->sendRematch(true));
    ASSERT_TRUE(pumpUntil([&] { return popup->m_status->getString() == "Ann wants another game"; }))
        << popup->m_status->getString();
    // Counted down on the app's own clock from the server's figure (the server's clock stands).
    EXPECT_EQ(popup->m_countdown->getString(), "30 s to answer");
    // 30 less 2.2 leaves about 27.8, shown as 28.
    driver->stepFor(2.2f);
    EXPECT_EQ(popup->m_countdown->getString(), "28 s to answer");
    // The last popup in the list is the topmost one.
    EXPECT_EQ(PopupManager::getInstance()->listed().back(), popup) << "the question stands above the game-over screen";
    EXPECT_NE(gameOverScreen(), nullptr);
    EXPECT_TRUE(driver->saveScreenshot(shotPath("friend-rematch-question.png")));

    ASSERT_TRUE(driver->tapNode(popup->m_againButton));
    // Ann has already agreed, so this tap completes the pair. From here on `popup` points at a
    // closed popup and must not be used.
    ASSERT_TRUE(pumpUntil([&] { return flow()->rematchPopup() == nullptr; }));
    // The game-over screen goes too, and the table takes up the new game.
    ASSERT_TRUE(pumpUntil([&] { return manager()->getView().state.getGameStage() == STAGE_DEAL; }));
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
    const RFBGameStateClass& state = manager()->getView().state;
    EXPECT_EQ(state.getGameStage(), STAGE_DEAL);
    // The dealer was noted in the first game, since the view is overwritten by the new one.
    EXPECT_NE(state.getCribberId_(), firstDealer) << "the other deals first";
    EXPECT_EQ(state.getHandByID(annId)->score, 0);
    ASSERT_TRUE(manager()->getView().match.has_value());
    EXPECT_EQ(manager()->getView().match->stage, RfbMatchStage::Playing);
}

TEST_F(FriendTables, AgainstTheComputerPlayAgainStartsANewGameAtOnce)
{
    tapEntry("Play the computer");
    ASSERT_TRUE(playUntil([&] { return manager()->getView().state.getGameStage() >= STAGE_DISCARD; }, 400));
    // Here the app's player wins, so that the game-over screen comes without a friend to ask.
    const int me = manager()->getMyClientId();
    withAppRoom([&](GameRoom& room) {
        room.getCurrentGameState()->getHandByID(me)->score = 121;
        room.checkIfGameOver();
    });
    // The end is first awaited in the view; the game-over screen follows it, so it has a wait of
    // its own.
    ASSERT_TRUE(pumpUntil([&] { return manager()->getView().state.getGameStage() == STAGE_GAME_OVER; }, 3));
    // Without the clock moving: the server does not go on by itself meanwhile.
    ASSERT_TRUE(pumpUntil([&] { return gameOverScreen() != nullptr; }));
    driver->step(10);
    // The left button is the one that plays again. It is looked up at the moment of the tap, as
    // the popup belongs to the popup manager.
    ASSERT_TRUE(driver->tapNode(gameOverScreen()->leftButton)) << "Play again";
    ASSERT_TRUE(pumpUntil([&] { return manager()->getView().state.getGameStage() == STAGE_NEW_GAME; }));
    EXPECT_EQ(manager()->getView().state.getHandByID(me)->score, 0);
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
    EXPECT_EQ(findFirst<MainMenuLayer>(), nullptr) << "still at the table";
}

}  // namespace
