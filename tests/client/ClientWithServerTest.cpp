#include "client/ClientTestSupport.h"
#include "client/FakeServer.h"
#include "display/UserPreferences.h"
#include "engine/UserDefault.h"
#include "model/HandIds.h"
#include "screens/CardLayer.h"
#include "screens/ConnectionStatusLayer.h"
#include "screens/GameManager.h"
#include "screens/HUDLayer.h"
#include "screens/ScoreBoardLayer.h"
#include "server/GameServer.h"
#include "server/ServerConfig.h"
#include "util/Clock.h"
#include "util/ServerLog.h"

#include "client/TableManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <thread>

using namespace clienttest;

namespace {

// One table's four layers and its game manager.
struct Table {
    CardLayer cards;
    ConnectionStatusLayer status;
    ScoreBoardLayer scoreBoard;
    HUDLayer hud;
    clienttest::ManagerPtr manager;

    void open()
    {
        testing::internal::CaptureStdout();
        manager = clienttest::tableManager(&cards, &status, &scoreBoard, &hud);
        testing::internal::GetCapturedStdout();
        manager->triggerConnection();
    }

    // Waits for the player list to name exactly these players, in any order, and keeps the ids.
    bool playerListHolds(std::vector<std::string> names)
    {
        std::sort(names.begin(), names.end());
        return eventually([&] {
            std::vector<std::string> got;
            status.applyUpdates([&](const ConnectionStatusLayer::Received& r) {
                for (const RfbClientInfo& c : r.latestList.clients) {
                    got.push_back(c.name);
                    ids[c.name] = c.clientId;
                }
            });
            std::sort(got.begin(), got.end());
            return got == names;
        });
    }

    // Waits for a state holding the hand of this seat to reach the card table.
    bool cardTableShowsHand(int seatId)
    {
        return eventually([&] {
            bool found = false;
            cards.applyNewState([&](CribbageGameState& s) { found = s.getHandByID(seatId) != nullptr; });
            return found;
        });
    }

    // Joins alone against the computer, lets the computer sit down and waits for the deal.
    bool seatAgainstTheComputer()
    {
        open();
        if (!playerListHolds({"Bob"})) {
            return false;
        }
        Clock::advance(3);
        return cardTableShowsHand(ids["Bob"]);
    }

    // Takes the states still on their way until none has come for a while.
    void drainStates()
    {
        auto quietSince = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - quietSince < std::chrono::milliseconds(100)) {
            if (cards.applyNewState([](CribbageGameState&) {})) {
                quietSince = std::chrono::steady_clock::now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::map<std::string, int> ids;
};

// The real game server core on 127.0.0.1 at a port the system picked, on the test's clock.
class ClientWithServer : public testing::Test {
protected:
    void SetUp() override
    {
        ServerConfig& config = ServerConfig::getInst();
        config.setPreloadedData("max_wait_time_for_opponent=2\nserver_log_level=0\ngame_server_port=0\n"
                                "http_listen_port=0\n");
        ASSERT_TRUE(config.load().ok);
        Clock::setManual(100000);
        server = GameServer::inst();
        ServerLog::setLogLevel(0);
        ASSERT_TRUE(server->startServer(true).gamePortBound);
        settings->useMemory();
        settings->setIntegerForKey("serverPort", server->gamePort());
        UserPreferences* preferences = UserPreferences::getInstance();
        preferences->setUsername("Bob");
        preferences->setProfilePicId(4);
        preferences->setIsSinglePlayerPreferred(true);
    }

    void TearDown() override
    {
        first.manager.reset();
        second.manager.reset();
        server->stopServer();
        Clock::useSystem();
        settings->useMemory();
    }

    engine::UserDefault* settings = engine::UserDefault::getInstance();
    GameServer* server = nullptr;
    Table first;
    Table second;
};

TEST_F(ClientWithServer, WithNoRemoteServerThePlayerIsSeatedAgainstTheComputerLocally)
{
    // The connection's texts are notable events of the log.
    ServerLog::setLogLevel(LOGLEVEL_INFO);
    // Online play tries the remote server first; a game against the computer never does.
    UserPreferences::getInstance()->setIsSinglePlayerPreferred(false);
    testing::internal::CaptureStdout();
    auto managerOwned = clienttest::tableManager(&first.cards, &first.status, &first.scoreBoard, &first.hud);
        GameManager& manager = *managerOwned;
    manager.triggerConnection();
    // The client list follows the identity answer and the first state; once it is here the
    // connect thread has long ended.
    bool listed = first.playerListHolds({"Bob"});
    std::string text = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(listed);
    std::size_t fallback = text.find("connection error trying to connect to locals");
    EXPECT_NE(fallback, std::string::npos) << text;
    EXPECT_EQ(text.find("connection error trying to connect to locals", fallback + 1), std::string::npos) << text;
    EXPECT_EQ(text.find("could not connect to the server"), std::string::npos) << text;
    EXPECT_EQ(manager.getConnection()->getState(), ServerConnection::kStateHandshaken);
    EXPECT_EQ(manager.getMyClientId(), first.ids["Bob"]);
    EXPECT_NE(text.find("ClientID:" + std::to_string(first.ids["Bob"]) + "Socket:"), std::string::npos) << text;
    manager.closeServerConnection();
}

TEST_F(ClientWithServer, TheSeatTheStateAndThePlayerListReachTheTable)
{
    first.open();
    ASSERT_TRUE(first.playerListHolds({"Bob"}));
    EXPECT_EQ(first.manager->getMyClientId(), first.ids["Bob"]);
    // The computer joins a single-player room once the wait is over and the deal begins.
    Clock::advance(3);
    int me = first.ids["Bob"];
    EXPECT_TRUE(first.cardTableShowsHand(me));
    EXPECT_TRUE(eventually([&] {
        int players = 0;
        first.scoreBoard.applyNewData(
            [&](const CribbageGameState&, const RFBClientListClass& list) { players = list.count; });
        return players == 2;
    }));
    EXPECT_TRUE(eventually([&] {
        bool found = false;
        first.hud.applyNewState([&](const RFBGameStateClass& s) { found = s.getHandByID(me) != nullptr; });
        return found;
    }));
}

TEST_F(ClientWithServer, TwoPeopleWhoWantAnOpponentShareOneTable)
{
    UserPreferences::getInstance()->setIsSinglePlayerPreferred(false);
    first.open();
    ASSERT_TRUE(first.playerListHolds({"Bob"}));
    UserPreferences::getInstance()->setUsername("Ann");
    second.open();
    EXPECT_TRUE(second.playerListHolds({"Bob", "Ann"}));
    EXPECT_TRUE(first.playerListHolds({"Bob", "Ann"}));
    // The table is full, the deal begins: each sees both hands.
    EXPECT_TRUE(first.cardTableShowsHand(first.ids["Ann"]));
    EXPECT_TRUE(second.cardTableShowsHand(second.ids["Bob"]));
    EXPECT_EQ(second.manager->getMyClientId(), second.ids["Ann"]);
}

TEST_F(ClientWithServer, AMoveIsAnsweredWithTheRoomsStateAndAChatLineComesBack)
{
    ASSERT_TRUE(first.seatAgainstTheComputer());
    // The clock stands still, so the room's timers send nothing more: the next state answers the move.
    first.drainStates();
    first.manager->SendMoveCardToServer(1, HAND_DECK, first.manager->getMyClientId(), false, true);
    EXPECT_TRUE(eventually([&] { return first.cards.applyNewState([](CribbageGameState&) {}); }));

    RfbChatMsgClass line;
    line.text = "good luck";
    first.manager->sendChatMsg(line);
    std::string echoed;
    EXPECT_TRUE(eventually([&] {
        first.status.applyUpdates([&](const ConnectionStatusLayer::Received& r) {
            if (r.chatArrived) {
                echoed = r.chatText;
            }
        });
        return !echoed.empty();
    }));
    EXPECT_EQ(echoed, "good luck");
}

TEST_F(ClientWithServer, TheServersPingsKeepTheLastPingTimeCurrent)
{
    first.open();
    ASSERT_TRUE(first.playerListHolds({"Bob"}));
    ServerConnection* connection = first.manager->getConnection();
    Clock::advance(2);
    EXPECT_TRUE(eventually([&] { return connection->getLastPingTime() == 100002; }));
    Clock::advance(2);
    EXPECT_TRUE(eventually([&] { return connection->getLastPingTime() == 100004; }));
    EXPECT_EQ(connection->getState(), ServerConnection::kStateHandshaken);
}

TEST_F(ClientWithServer, LeavingTheTableClosesTheConnectionAndTheServerLetsTheClientGo)
{
    ASSERT_TRUE(first.seatAgainstTheComputer());
    first.manager->closeServerConnection();
    // The server notices by its next ping at the latest.
    Clock::advance(2);
    EXPECT_TRUE(eventually([&] { return server->getServerStatus().find("size of m_sockClientMap=0\n") == 0; }));
}

} // namespace
