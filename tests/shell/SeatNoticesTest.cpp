#include "shell/ShellTestSupport.h"

#include "app/MainMenuLayer.h"
#include "engine/ControlButton.h"
#include "app/SceneManager.h"
#include "display/UserPreferences.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/UserDefault.h"
#include "model/HandIds.h"
#include "net/SocketClient.h"
#include "screens/CardLayer.h"
#include "screens/ConnectionStatusLayer.h"
#include "screens/GameManager.h"
#include "screens/HUDLayer.h"
#include "screens/NoticeStrip.h"
#include "screens/ProfilePicSprite.h"
#include "screens/ScoreBoardLayer.h"
#include "server/GameServer.h"
#include "server/ServerConfig.h"
#include "util/Clock.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>
#include <unistd.h>

namespace {

// Pictures of the table, saved under the build tree for a person to look at.
std::string shotPath(const std::string& name)
{
    // The folder must exist before a picture is saved into it; when it is already there, this call
    // changes nothing.
    std::filesystem::create_directories(CRIB_SHOT_DIR);
    return std::string(CRIB_SHOT_DIR) + "/" + name;
}

// A window rectangle of a node, to see what covers what.
engine::Rect worldBox(const engine::Node* node)
{
    // Works from the node's own content box, so it needs no parent. The minimum and the absolute
    // difference give a proper rectangle even where a transform flips an axis: corners (300, 40)
    // and (100, 90) become origin (100, 40) and size 200 by 50.
    const engine::Size size = node->getContentSize();
    const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2(0.0f, 0.0f));
    const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

class SeatNotices : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        savedConfig.emplace(ServerConfig::getInst());
    }
    void TearDown() override
    {
        bob.close();
        GameManager::setReconnectDelays(ReconnectBackoff::kFirst, ReconnectBackoff::kLongest);
        stopRemote();
        ShellTest::TearDown();
        ServerConfig::getInst() = *savedConfig;
    }

    void launchAs(const std::string& name, int picture)
    {
        // Replaces the blank name, the picture id -1 and the single-player preference that the
        // base SetUp leaves behind, before the app starts.
        UserPreferences::getInstance()->setUsername(name);
        UserPreferences::getInstance()->setProfilePicId(picture);
        UserPreferences::getInstance()->setIsSinglePlayerPreferred(false);
        launch();
        driver->step(20);
    }

    void play()
    {
        MainMenuLayer* menu = findFirst<MainMenuLayer>();
        ASSERT_NE(menu, nullptr);
        driver->tapNode(menu->entryButton("Play online"));
        ASSERT_TRUE(pumpUntil([] {
            GameManager* manager = SceneManager::getInst()->m_gameManager;
            ServerConnection* connection = manager != nullptr ? manager->getConnection() : nullptr;
            return connection != nullptr && connection->getState() == ServerConnection::kStateHandshaken &&
                   manager->getMyClientId() != GameManager::kPlaceholderClientId;
        }));
    }

    // The stand-alone server as a child process on a port of its own: the online server.
    void startRemote()
    {
        remotePort = freePort();
        ASSERT_TRUE(remote.start(remotePort, freePort(), 1));
    }
    void stopRemote() { remote.stop(); }
    void useRemote(int port)
    {
        engine::UserDefault::getInstance()->setStringForKey("remoteServerHost", "127.0.0.1");
        engine::UserDefault::getInstance()->setIntegerForKey("remoteServerPort", port);
    }

    ConnectionStatusLayer* status() { return SceneManager::getInst()->m_connectionStatusLayer; }
    ScoreBoardLayer* board() { return SceneManager::getInst()->m_scoreBoardLayer; }
    std::string statusLine() { return status()->getStatusLabel()->getString(); }
    std::string chatLine() { return status()->getChatText()->getString(); }
    // The notice on the table's strip of notices.
    std::string noticeLine() { return SceneManager::getInst()->m_hudLayer->getNoticeStrip()->shownText(); }
    std::string topName() { return board()->getTopPicture()->getNameLabel()->getString(); }
    int topPicture() { return board()->getTopPicture()->getProfilePicId(); }

    // The room of the app's table, under the server lock.
    template <typename F>
    void withRoom(F&& f)
    {
        GameServer::inst()->withLobby([&](Lobby& lobby) {
            ASSERT_FALSE(lobby.rooms().empty());
            f(*lobby.rooms().begin()->second);
        });
    }

    // Bo (picture 3) on the app, Bob (picture 5) on the other copy, at one table of the app's server.
    void seatBoAndBob()
    {
        launchAs("Bo", 3);
        ServerConfig::getInst().m_maxWaitTimeForOpponent = 1000;
        ServerConfig::getInst().m_sendAllCards = true;
        GameServer::inst()->useSettings(ServerConfig::getInst());
        play();
        UserPreferences::getInstance()->setUsername("Bob");
        UserPreferences::getInstance()->setProfilePicId(5);
        bob.open();
        ASSERT_TRUE(pumpUntil([&] { return topName() == "Bob"; }, 10));
        EXPECT_EQ(topPicture(), 5);
    }

    // The status line and the chat bubble cover no name on the table.
    void expectNothingOverANameOrTheChat()
    {
        // Checked in window coordinates, as the line, the names, the pictures and the chat bubble
        // hang under different parents.
        const engine::Rect line = worldBox(status()->getStatusLabel());
        for (ProfilePicSprite* picture : {board()->getTopPicture(), board()->getBottomPicture()}) {
            EXPECT_FALSE(line.intersectsRect(worldBox(picture->getNameLabel())));
            EXPECT_FALSE(line.intersectsRect(worldBox(picture)));
        }
        EXPECT_FALSE(line.intersectsRect(worldBox(status()->getChatBubble())));
        EXPECT_GE(line.origin.x, 0.0f);
        EXPECT_LE(line.origin.y + line.size.height, engine::Director::getInstance()->getWinSize().height);
    }

    std::optional<ServerConfig> savedConfig;
    OtherApp bob;
    StandaloneServer remote;
    int remotePort = -1;
};

TEST_F(SeatNotices, AnAppWithAnOnlineServerAndItsOwnServerOnOneMachineEachReachTheServerTheyShould)
{
    startRemote();
    useRemote(remotePort);
    launchAs("Bo", 3);
    // The base SetUp stores port 0, so the in-process server gets one from the system and does not
    // compete for the online server's.
    const int ownPort = GameServer::inst()->gamePort();
    ASSERT_GT(ownPort, 0) << "the in-process server binds beside the online one";
    EXPECT_NE(ownPort, remotePort);

    play();
    // This count comes from the in-process server. play() has seen a finished handshake, so no
    // socket here means it took place elsewhere; a missing entry would read -1, not 0.
    EXPECT_EQ(serverCount("size of m_sockClientMap"), 0) << "the table sits at the online server";
    EXPECT_FALSE(SceneManager::getInst()->m_gameManager->getConnection()->usedLocalFallback());
    driver->step(5);
    EXPECT_NE(statusLine(), ConnectionStatusLayer::kOfflineNotice);

    // A second copy whose online server is gone finds its own server instead.
    useRemote(freePort());
    bob.open();
    // Bo sits at the online server, so the one client counted here can only be Bob's copy after
    // its fallback.
    ASSERT_TRUE(pumpUntil([] { return serverCount("size of clientIdRoomIdMap") == 1; }));
    EXPECT_TRUE(bob.manager->getConnection()->usedLocalFallback());
    EXPECT_TRUE(bob.offline());
}

TEST_F(SeatNotices, AnOnlineServerGoneAtTheNextPlayLeadsToAGameAgainstTheComputerWithTheNotice)
{
    startRemote();
    useRemote(remotePort);
    launchAs("Bo", 3);
    play();
    ASSERT_EQ(serverCount("size of m_sockClientMap"), 0);

    // Leaves the table while the online server still runs, so its loss is met by the next
    // connection attempt and not in the middle of a game.
    SceneManager::getInst()->changeScene(SCENE_MAIN_MENU);
    driver->step(5);
    stopRemote();
    play();
    EXPECT_TRUE(SceneManager::getInst()->m_gameManager->getConnection()->usedLocalFallback());
    // The test clock stands still here, so the notice has to come from the connection itself. The
    // next wait does move the clock, since the computer takes its seat after a number of seconds.
    ASSERT_TRUE(pumpUntil([&] { return statusLine() == ConnectionStatusLayer::kOfflineNotice; }));
    EXPECT_TRUE(status()->getStatusLabel()->isVisible());
    // Offline, nobody else can come: the computer sits down after the usual wait.
    ASSERT_TRUE(pumpUntil([&] { return topName() == "Computer"; }, 5));
    EXPECT_NE(topPicture(), 3);
    expectNothingOverANameOrTheChat();
    driver->step(10);
    ASSERT_TRUE(engine::Director::getInstance()->saveScreenshot(shotPath("offline_notice.png")));
}

// Bob's copy leaves the table, or goes silent until the server drops it.
class SeatNoticesAfterALoss : public SeatNotices, public testing::WithParamInterface<bool> {};

TEST_P(SeatNoticesAfterALoss, TheSeatReadsAsTheComputerPlayingForThePersonWithAComputerPictureAndANotice)
{
    const bool silent = GetParam();
    seatBoAndBob();
    // Only the loss acts on the seat here, never a turn limit.
    ServerConfig::getInst().m_turnTimeLimit = 0;
    GameServer::inst()->useSettings(ServerConfig::getInst());
    if (silent) {
        // The app keeps pinging at each second of the test clock; Bob's copy says nothing.
        bob.manager->getConnection()->pausePingThread();
    } else {
        bob.manager->closeServerConnection();
    }
    ASSERT_TRUE(pumpUntil([&] { return topName() == "Bot for Bob"; }, silent ? 8 : 0));
    EXPECT_EQ(topPicture(), 5) << "the seat keeps its person's picture for the game";
    ASSERT_TRUE(pumpUntil([&] { return noticeLine().rfind("Bob left: the computer plays for Bob", 0) == 0; }));
    EXPECT_EQ(chatLine().find("Bob left"), std::string::npos) << "on its strip, not in a chat bubble";
    EXPECT_EQ(board()->getBottomPicture()->getNameLabel()->getString(), "Bo");
    driver->step(10);
    expectNothingOverANameOrTheChat();
    ASSERT_TRUE(engine::Director::getInstance()->saveScreenshot(
        shotPath(silent ? "takeover_dropped.png" : "takeover_left.png")));
}

INSTANTIATE_TEST_SUITE_P(ClosedOrSilent, SeatNoticesAfterALoss, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("silent") : std::string("closed");
                         });

TEST_F(SeatNotices, AtTheTurnLimitTheLateSeatReadsAsTheComputerUntilItsPersonPlaysAgain)
{
    seatBoAndBob();
    int boId = SceneManager::getInst()->m_gameManager->getMyClientId();
    int bobId = bob.manager->getMyClientId();
    ASSERT_TRUE(pumpUntil(
        [&] {
            bool cut = false;
            withRoom([&](GameRoom& room) { cut = room.getCurrentGameState()->getGameStage() == STAGE_CUT; });
            return cut;
        },
        5));
    // Bo cuts; Bob's copy does nothing, as a frozen app would.
    withRoom([&](GameRoom& room) {
        const int card = room.getCurrentGameState()->getHandByID(HAND_TABLE)->cards.front().id;
        room.clientMovedCard(boId, card, HAND_TABLE, boId, true, true);
        room.setGSBroadCastPending(true);
    });
    ASSERT_TRUE(pumpUntil([&] { return topName() == "Bot for Bob"; }, 3));
    EXPECT_EQ(topPicture(), 5) << "the seat keeps its person's picture for the game";
    ASSERT_TRUE(
        pumpUntil([&] { return noticeLine() == "Bob ran out of time: the computer played for Bob"; }));
    // Readable for five seconds at least, whatever comes after it.
    const double shownAt = engine::Director::getInstance()->getTotalTime();
    ASSERT_TRUE(pumpUntil([&] { return noticeLine() != "Bob ran out of time: the computer played for Bob"; }, 5));
    EXPECT_GE(engine::Director::getInstance()->getTotalTime() - shownAt, NoticeStrip::kShownSeconds - 0.25);
    driver->step(10);
    expectNothingOverANameOrTheChat();
    ASSERT_TRUE(engine::Director::getInstance()->saveScreenshot(shotPath("takeover_turn_limit.png")));

    // Bob's copy wakes up and discards in the next deal's discard.
    ASSERT_TRUE(pumpUntil(
        [&] {
            bool dealt = false;
            withRoom([&](GameRoom& room) { dealt = room.getCurrentGameState()->getGameStage() == STAGE_DISCARD; });
            return dealt;
        },
        5));
    int card = 0;
    withRoom([&](GameRoom& room) { card = room.getCurrentGameState()->getHandByID(bobId)->cards.front().id; });
    bob.manager->SendMoveCardToServer(card, bobId, HAND_CRIB, false, true);
    ASSERT_TRUE(pumpUntil([&] { return topName() == "Bob"; }, 20));
    EXPECT_EQ(topPicture(), 5);
    ASSERT_TRUE(pumpUntil([&] { return noticeLine() == "Bob is back"; }, 20));
    driver->step(10);
    ASSERT_TRUE(engine::Director::getInstance()->saveScreenshot(shotPath("takeover_back.png")));
}

// The player who ran out of time is told so in their own words; their seat keeps their name and
// picture, as they are still here.
TEST_F(SeatNotices, APlayerWhoseTimeRanOutKeepsTheirSeatAndIsToldTheComputerPlayedForThem)
{
    seatBoAndBob();
    const int bobId = bob.manager->getMyClientId();
    ASSERT_TRUE(pumpUntil(
        [&] {
            bool cut = false;
            withRoom([&](GameRoom& room) { cut = room.getCurrentGameState()->getGameStage() == STAGE_CUT; });
            return cut;
        },
        5));
    // Bob cuts; Bo, at the app, does nothing.
    withRoom([&](GameRoom& room) {
        const int card = room.getCurrentGameState()->getHandByID(HAND_TABLE)->cards.front().id;
        room.clientMovedCard(bobId, card, HAND_TABLE, bobId, true, true);
        room.setGSBroadCastPending(true);
    });
    ASSERT_TRUE(pumpUntil([&] { return noticeLine() == NoticeStrip::kOwnTimeUp; }, 3));
    EXPECT_EQ(board()->getBottomPicture()->getNameLabel()->getString(), "Bo") << "never \"Bot for\" on one's own seat";
    EXPECT_EQ(board()->getBottomPicture()->getProfilePicId(), 3);
    driver->step(10);
    ASSERT_TRUE(engine::Director::getInstance()->saveScreenshot(shotPath("own_time_up.png")));
}

}  // namespace

namespace {

TEST_F(SeatNotices, ConnectionErrorIsDrawnBesideTheHomeButtonClearOfTheNamesAndTheChat)
{
    seatBoAndBob();
    // No online server is set up here, so with the in-process one stopped there is nothing left to
    // reconnect to. TearDown stops it once more.
    GameServer::inst()->stopServer();
    ASSERT_TRUE(pumpUntil([&] { return statusLine() == ConnectionStatusLayer::kConnectionError; }));
    driver->step(2);
    expectNothingOverANameOrTheChat();
    ASSERT_TRUE(engine::Director::getInstance()->saveScreenshot(shotPath("connection_error.png")));
}

}  // namespace

namespace {

// The room's seat hold, called on the app's own server as its core calls it for a dropped person,
// and given back to the same person.
TEST_F(SeatNotices, AHeldSeatSaysHowLongItIsHeldAndItsPersonsReturnIsAnnounced)
{
    seatBoAndBob();
    ServerConfig::getInst().m_seatHoldSeconds = 90;
    GameServer::inst()->useSettings(ServerConfig::getInst());
    const int bobId = bob.manager->getMyClientId();
    withRoom([&](GameRoom& room) { ASSERT_TRUE(room.holdSeat(bobId, "Bob")); });
    ASSERT_TRUE(pumpUntil([&] { return topName() == "Bot for Bob"; }, 5));
    EXPECT_EQ(topPicture(), 5);
    ASSERT_TRUE(pumpUntil([&] { return noticeLine().rfind("Bob left: the computer plays for Bob, seat held for ", 0) == 0; }));
    // The hold counts down on the game clock, and stays on show while it runs.
    const std::string first = noticeLine();
    Clock::advance(30);
    driver->stepFor(6.0f);
    const std::string later = noticeLine();
    EXPECT_NE(later, first);
    const int left = std::atoi(later.c_str() + later.rfind(' ', later.size() - 3));
    EXPECT_GE(left, 55) << later;
    EXPECT_LE(left, 60) << later;
    driver->step(10);
    ASSERT_TRUE(engine::Director::getInstance()->saveScreenshot(shotPath("takeover_held.png")));

    withRoom([&](GameRoom& room) { ASSERT_TRUE(room.reclaimSeat(bobId, bobId)); });
    ASSERT_TRUE(pumpUntil([&] { return topName() == "Bob"; }, 5));
    EXPECT_EQ(topPicture(), 5);
    ASSERT_TRUE(pumpUntil([&] { return noticeLine() == "Bob is back"; }, 5));
}

}  // namespace

namespace {

// The whole way round on the real core: Bob's connection breaks, the server holds his seat, his copy
// reconnects with its seat token and gets the seat back.
TEST_F(SeatNotices, ADroppedPlayersHeldSeatIsAnnouncedAndSoIsTheirReturnWhenTheirAppReconnects)
{
    // Set before Bob's copy is made: it reads the delays when it is.
    GameManager::setReconnectDelays(std::chrono::milliseconds(800), std::chrono::milliseconds(800));
    seatBoAndBob();
    const std::string held = "Bob left: the computer plays for Bob, seat held for " +
                             std::to_string(ServerConfig::getInst().m_seatHoldSeconds) + " s";
    std::vector<std::string> lines;
    int heldPicture = 0;
    auto watch = [&] {
        const std::string line = noticeLine();
        if (lines.empty() || lines.back() != line) {
            lines.push_back(line);
        }
        if (topName() == "Bot for Bob") {
            heldPicture = topPicture();
        }
    };
    {
        // As when the network drops it: the server closes the connection, and Bob's copy sees it go.
        GameServer::inst()->closeClient(bob.manager->getMyClientId());
    }
    ASSERT_TRUE(pumpUntil([&] {
        watch();
        return heldPicture != 0 && !lines.empty() && lines.back() == held;
    }));
    EXPECT_EQ(heldPicture, 5) << "the seat keeps its person's picture for the game";
    ASSERT_TRUE(pumpUntil([&] {
        watch();
        return topName() == "Bob" && lines.back() == "Bob is back";
    })) << topName() << " | " << testing::PrintToString(lines) << " | bob state "
        << (bob.manager->getConnection() ? bob.manager->getConnection()->getState() : -1);
    EXPECT_EQ(topPicture(), 5);
    GameManager::setReconnectDelays(ReconnectBackoff::kFirst, ReconnectBackoff::kLongest);
}

}  // namespace
