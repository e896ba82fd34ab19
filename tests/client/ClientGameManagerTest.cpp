/*
 * Plays the server's side of a connection against a game manager and its four layers, checking the
 * bytes the manager sends and the news the layers take up. The fixture points the stored port at a
 * fake server; connectAndSeat reads the version and the first three requests, and the reconnect
 * checks compare against the bytes it kept. News arrives asynchronously, so tests poll with
 * eventually, and a chat line sent behind another message marks that the earlier one was handled.
 * Taking up news consumes it: a layer returns false when nothing new is waiting. The reconnect
 * delays are static, so TearDown restores them.
 */
#include "client/ClientTestSupport.h"
#include "client/FakeServer.h"
#include "display/UserPreferences.h"
#include "engine/UserDefault.h"
#include "net/RfbExtensionMessages.h"
#include "net/RfbProtocol.h"
#include "screens/CardLayer.h"
#include "screens/ConnectionStatusLayer.h"
#include "screens/GameManager.h"
#include "screens/HUDLayer.h"
#include "screens/ScoreBoardLayer.h"
#include "util/ServerLog.h"
#include "util/WireBytes.h"

#include "client/TableManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace clienttest;
using namespace std::chrono_literals;

namespace {

// The 12-byte room-list request the client sends.
Bytes roomListMessageRequest()
{
    return Bytes({17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

// A game manager with the four layers, its stored settings in memory and its server played by
// the test.
class ClientGameManager : public testing::Test {
protected:
    // The settings move to memory before the profile and port are written, so these writes stay
    // out of the player's stored settings. The order matters.
    void SetUp() override
    {
        ServerLog::setLogLevel(0);
        settings->useMemory();
        setProfile("Bob", 4, true);
        // The fixture's server exists before SetUp runs, so its port is known here. A test with
        // its own peer overwrites this value before it makes its manager.
        settings->setIntegerForKey("serverPort", server.port());
        // Only the reconnect tests want to see a reconnect; theirs set short pauses.
        GameManager::setReconnectDelays(1h, 1h);
    }

    void TearDown() override
    {
        // The manager goes first, so it is no longer running when the settings and the static
        // delays change.
        manager.reset();
        settings->useMemory();
        // Static values outlive the fixture: without this, a test's short or hour-long pauses
        // would carry over to later tests in the same process.
        GameManager::setReconnectDelays(ReconnectBackoff::kFirst, ReconnectBackoff::kLongest);
    }

    // Call it before making the manager that should use the profile: the stored name is already in
    // what construction prints.
    static void setProfile(const std::string& name, int picture, bool singlePlayer)
    {
        UserPreferences* preferences = UserPreferences::getInstance();
        preferences->setUsername(name);
        preferences->setProfilePicId(picture);
        preferences->setIsSinglePlayerPreferred(singlePlayer);
    }

    // Makes the game manager, writing what its construction writes into `constructionOutput`.
    void makeManager()
    {
        // GoogleTest allows one capture of standard output at a time, so a caller must not have
        // one open when it calls this.
        testing::internal::CaptureStdout();
        manager = clienttest::tableManager(&cards, &status, &scoreBoard, &hud);
        constructionOutput = testing::internal::GetCapturedStdout();
    }

    // Connects and reads the three first requests.
    void connectAndSeat()
    {
        makeManager();
        manager->triggerConnection();
        // A failing ASSERT returns from this helper only, not from the test that called it; the
        // test would run on with the three requests still empty.
        ASSERT_TRUE(server.accept());
        ASSERT_EQ(server.handshake(), RfbProtocol::versionMessage());
        // The reads follow the order in which the client sends: identity, room list, join. Pings
        // may fall between them and are skipped.
        identity = server.readMessageSkippingPings();
        roomListRequest = server.readMessageSkippingPings();
        joinRequest = server.readMessageSkippingPings();
    }

    // The server's identity answer, with the line the game manager writes for it.
    std::string answerIdentity(int clientId)
    {
        // The capture stays open until the chat line has come through, so the line written for the
        // identity is certain to fall inside it.
        testing::internal::CaptureStdout();
        server.send(identityMessage(clientId, "Bob", 4));
        // The identity's line is written before the chat line behind it is handled.
        server.send(chatMessage("sync"));
        std::string chat;
        // The first update of whatever kind ends the wait; the check below then demands that it
        // was the chat line.
        eventually([&] {
            return status.applyUpdates([&](const ConnectionStatusLayer::Received& r) { chat = r.chatText; });
        });
        std::string text = testing::internal::GetCapturedStdout();
        EXPECT_EQ(chat, "sync");
        EXPECT_EQ(manager->getMyClientId(), clientId);
        return text;
    }

    // What the player list shows, once news reached it.
    ConnectionStatusLayer::Received statusNews()
    {
        // The update is copied out of the callback so that the caller can look at it afterwards.
        // On a timeout the expectation fails and a default-built value is returned.
        ConnectionStatusLayer::Received got;
        EXPECT_TRUE(eventually([&] {
            return status.applyUpdates([&](const ConnectionStatusLayer::Received& r) { got = r; });
        }));
        return got;
    }

    // Waits until the player list shows what `wanted` says.
    bool statusComesTo(const std::function<bool(const ConnectionStatusLayer::Received&)>& wanted)
    {
        // Updates are consumed as they are tried, including those that do not match, so a later
        // wait cannot see them again. `matched` starts false on every poll: one single update has
        // to satisfy the whole predicate.
        return eventually([&] {
            bool matched = false;
            status.applyUpdates([&](const ConnectionStatusLayer::Received& r) { matched = wanted(r); });
            return matched;
        });
    }

    // Seated as client `clientId`, with a state holding the player's hand on the table.
    void seatAs(int clientId)
    {
        connectAndSeat();
        answerIdentity(clientId);
        server.send(encode(stateWithSeats({clientId, 66000})));
        // Waiting for the state here means the identity and the seat are both known to the manager
        // before a test goes on, for example to close the connection.
        cardTableState();
    }

    // The client's three requests of a reconnect, on a connection just accepted.
    void expectSeatRequestsAgain()
    {
        // Needs an accepted connection and an earlier connectAndSeat, whose stored room list and
        // join requests are the expected values below.
        ASSERT_EQ(server.handshake(), RfbProtocol::versionMessage());
        Bytes again = server.readMessageSkippingPings();
        // The size is asserted first because the checks below read at fixed offsets: the type at
        // 0, the client id at 8 and the name from 12.
        ASSERT_EQ(again.size(), 48u);
        EXPECT_EQ(again[0], rfbClientIdentity);
        // A new client to the server, under the same name.
        EXPECT_EQ(WireBytes::getInt32(&again[8]), GameManager::kPlaceholderClientId);
        EXPECT_STREQ(&again[12], "Bob");
        EXPECT_EQ(server.readMessageSkippingPings(), roomListRequest);
        EXPECT_EQ(server.readMessageSkippingPings(), joinRequest);
    }

    // Waits for a state to reach the card table and returns it as the card table holds it.
    Bytes cardTableState()
    {
        // Takes the state up, so a second call waits for a newer one. The result of the wait is
        // dropped: an empty return means that no state came in time.
        Bytes held;
        eventually([&] { return cards.applyNewState([&](CribbageGameState& s) { held = encode(s); }); });
        return held;
    }

    // One instance shared by the whole process, which is why SetUp and TearDown both put it in
    // order.
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    FakeServer server;
    CardLayer cards;
    ConnectionStatusLayer status;
    ScoreBoardLayer scoreBoard;
    HUDLayer hud;
    // Declared after the server and the layers, so it is destroyed before them even without the
    // reset in TearDown.
    clienttest::ManagerPtr manager;
    std::string constructionOutput;
    // The raw requests of the first connection, empty until connectAndSeat has run.
    Bytes identity;
    Bytes roomListRequest;
    Bytes joinRequest;
};

TEST_F(ClientGameManager, TheStoredProfileAndPreferenceMakeTheFirstThreeRequests)
{
    // The last two fields are what the server should read for the stored values before them.
    struct Case {
        const char* name;
        int storedPicture;
        bool singlePlayer;
        int sentPicture;
        int joinMode;
    };
    // The picture travels in one byte, so a stored 260 arrives as 260 - 256 = 4, the same as a
    // stored 4. Preferring single player gives join mode 0, otherwise 2.
    const std::vector<Case> cases = {
        {"Bob", 4, true, 4, 0},
        {"Al", 260, false, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A server and a manager for this case alone, so the requests read below cannot come from
        // the case before.
        FakeServer peer;
        settings->setIntegerForKey("serverPort", peer.port());
        setProfile(c.name, c.storedPicture, c.singlePlayer);
        testing::internal::CaptureStdout();
        auto gmOwned = clienttest::tableManager(&cards, &status, &scoreBoard, &hud);
        GameManager& gm = *gmOwned;
        std::string text = testing::internal::GetCapturedStdout();
        EXPECT_NE(text.find(std::string("RfbClientInfo::Name = ") + c.name), std::string::npos) << text;
        // Until the server answers the identity, the manager goes by a placeholder id, which is
        // also the id its own identity request carries.
        EXPECT_EQ(gm.getMyClientId(), GameManager::kPlaceholderClientId);

        gm.triggerConnection();
        ASSERT_TRUE(peer.accept());
        peer.handshake();
        Bytes id = peer.readMessageSkippingPings();
        ASSERT_EQ(id.size(), 48u);
        EXPECT_EQ(id[0], rfbClientIdentity);
        // The placeholder id is written as a number here, so a change to the constant that alters
        // the wire shows up.
        EXPECT_EQ(WireBytes::getInt32(&id[8]), 5);
        EXPECT_STREQ(&id[12], c.name);
        EXPECT_STREQ(&id[28], "fbid");
        // The last of the 48 bytes. Without the cast, a picture above 127 would compare as
        // negative where char is signed.
        EXPECT_EQ(static_cast<unsigned char>(id[47]), c.sentPicture);
        EXPECT_EQ(peer.readMessageSkippingPings(), Bytes({17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        Bytes join = peer.readMessageSkippingPings();
        ASSERT_EQ(join.size(), 16u);
        EXPECT_EQ(join[0], rfbRequestJoinRoom);
        EXPECT_EQ(WireBytes::getInt32(&join[8]), c.joinMode);
        EXPECT_EQ(WireBytes::getInt32(&join[12]), 0);
    }
}

// The manager compares the hands in a state with the client id it was given, so the identity
// answer has to come before the states. The debug print depends on that comparison; passing the
// state on does not.
TEST_F(ClientGameManager, TheIdentityAnswerGivesTheClientIdAndStatesGoToAllThreeLayers)
{
    connectAndSeat();
    std::string line = answerIdentity(12);
    std::string expected = "ClientID:12Socket:" + std::to_string(manager->getConnection()->getSocket());
    EXPECT_NE(line.find(expected), std::string::npos) << line;
    EXPECT_EQ(manager->getMyInfo().clientId, 12);
    EXPECT_STREQ(manager->getMyInfo().name, "Bob");

    // A state holding the player's hand is passed on without the debug print.
    Bytes withMe = encode(stateWithSeats({12, 66001}));
    // Both the send and the wait lie inside the capture, because the manager may print at any
    // moment between them.
    testing::internal::CaptureStdout();
    server.send(withMe);
    Bytes held = cardTableState();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(held, withMe);
    EXPECT_EQ(printed.find("hand id:"), std::string::npos) << printed;
    Bytes board;
    // No polling here: once the card table has the state, the score board and the controls are
    // expected to hold it too.
    EXPECT_TRUE(scoreBoard.applyNewData([&](const CribbageGameState& s, const RFBClientListClass&) { board = encode(s); }));
    EXPECT_EQ(board, withMe);
    Bytes controls;
    EXPECT_TRUE(hud.applyNewState([&](const RFBGameStateClass& s) { controls = encode(s); }));
    EXPECT_EQ(controls, withMe);

    // One without it is printed for debugging and still reaches all three.
    Bytes withoutMe = encode(stateWithSeats({7, 66001}));
    testing::internal::CaptureStdout();
    server.send(withoutMe);
    held = cardTableState();
    printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(held, withoutMe);
    EXPECT_NE(printed.find("hand id:7"), std::string::npos) << printed;
    EXPECT_TRUE(scoreBoard.applyNewData([&](const CribbageGameState& s, const RFBClientListClass&) { board = encode(s); }));
    EXPECT_EQ(board, withoutMe);
    EXPECT_TRUE(hud.applyNewState([&](const RFBGameStateClass& s) { controls = encode(s); }));
    EXPECT_EQ(controls, withoutMe);
}

TEST_F(ClientGameManager, ARoomListChangesNoLayer)
{
    connectAndSeat();
    server.send(roomListMessage(3));
    // A chat line behind it shows that the room list was read.
    server.send(chatMessage("hello", 9, 9));
    std::string text;
    // Starts as true so that the false expected below can only come from the update itself.
    bool listChanged = true;
    ASSERT_TRUE(eventually([&] {
        return status.applyUpdates([&](const ConnectionStatusLayer::Received& r) {
            text = r.chatText;
            listChanged = r.listChanged;
        });
    }));
    EXPECT_EQ(text, "hello");
    EXPECT_FALSE(listChanged);
    // Accepts whatever arguments a layer's callback gets, so one lambda serves three different
    // signatures.
    auto none = [](auto&&...) {};
    EXPECT_FALSE(cards.applyNewState(none));
    EXPECT_FALSE(scoreBoard.applyNewData(none));
    EXPECT_FALSE(hud.applyNewState(none));
}

TEST_F(ClientGameManager, AChatLineReachesThePlayerListWithBothWords)
{
    connectAndSeat();
    // The two words differ, so swapping them on the way would be noticed.
    server.send(chatMessage("good game", 31, 32));
    ConnectionStatusLayer::Received got;
    ASSERT_TRUE(eventually([&] { return status.applyUpdates([&](const ConnectionStatusLayer::Received& r) { got = r; }); }));
    EXPECT_TRUE(got.chatArrived);
    EXPECT_EQ(got.chatText, "good game");
    EXPECT_EQ(got.chatWord1, 31);
    EXPECT_EQ(got.chatWord2, 32);
    EXPECT_FALSE(got.connectionLost);
}

TEST_F(ClientGameManager, AClientListReachesThePlayerListBeforeTheScoreBoard)
{
    connectAndSeat();
    // Gives the score board something to take up while its client list is still empty; the next
    // step needs to be inside that callback.
    server.send(encode(stateWithSeats({12})));
    ASSERT_FALSE(cardTableState().empty());

    // A list arriving while the score board takes up the one before is kept for its next frame.
    int boardListDuring = -1;
    // The new list is sent from within the score board's own callback. The inner wait ends when
    // the player list shows two clients, so the list has arrived while the board is still busy
    // with the old data.
    ASSERT_TRUE(scoreBoard.applyNewData([&](const CribbageGameState&, const RFBClientListClass& list) {
        boardListDuring = list.count;
        server.send(clientListMessage({"Bob", "Ann"}));
        EXPECT_TRUE(eventually([&] {
            int latest = 0;
            status.applyUpdates([&](const ConnectionStatusLayer::Received& r) { latest = r.latestList.count; });
            return latest == 2;
        }));
    }));
    // Counted before the send, so this is the list the board was given at the start: an empty one.
    EXPECT_EQ(boardListDuring, 0);
    RFBClientListClass onBoard;
    // A second success shows that the list which came during the callback was kept and not cleared
    // along with the data being taken up.
    ASSERT_TRUE(eventually([&] {
        return scoreBoard.applyNewData([&](const CribbageGameState&, const RFBClientListClass& l) { onBoard = l; });
    }));
    ASSERT_EQ(onBoard.count, 2);
    EXPECT_STREQ(onBoard.clients[1].name, "Ann");

    // The next list pushes this one to the previous place.
    server.send(clientListMessage({"Bob"}));
    ConnectionStatusLayer::Received got;
    ASSERT_TRUE(eventually([&] { return status.applyUpdates([&](const ConnectionStatusLayer::Received& r) { got = r; }); }));
    EXPECT_EQ(got.previousList.count, 2);
    EXPECT_EQ(got.latestList.count, 1);
}

TEST_F(ClientGameManager, AnIdentityAnswerOfTheWrongLengthClosesAndReportsTheLoss)
{
    // 39 and 41 lie one short of and one beyond 40; 0 and 400 are the extremes. Each has to end
    // the connection.
    for (int length : {0, 39, 41, 400}) {
        SCOPED_TRACE(length);
        FakeServer peer;
        // A fresh layer per case, so a loss reported in one round cannot satisfy the wait of the
        // next.
        ConnectionStatusLayer lostStatus;
        settings->setIntegerForKey("serverPort", peer.port());
        testing::internal::CaptureStdout();
        auto gmOwned = clienttest::tableManager(&cards, &lostStatus, &scoreBoard, &hud);
        GameManager& gm = *gmOwned;
        testing::internal::GetCapturedStdout();
        gm.triggerConnection();
        ASSERT_TRUE(peer.accept());
        peer.handshake();
        // Takes the three first requests off the connection, so the bad answer comes after the
        // client has finished asking.
        for (int i = 0; i < 3; ++i) {
            peer.readMessageSkippingPings();
        }
        testing::internal::CaptureStdout();
        peer.send(identityWithLength(length));
        EXPECT_TRUE(peer.seesClose());
        bool connectionLost = false;
        bool reported = eventually([&] {
            return lostStatus.applyUpdates(
                [&](const ConnectionStatusLayer::Received& r) { connectionLost = r.connectionLost; });
        });
        std::string text = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(reported);
        EXPECT_TRUE(connectionLost);
        EXPECT_EQ(gm.getConnection()->getState(), ServerConnection::kStateLost);
        EXPECT_NE(text.find("\n<<<<<<<<<<protocol error>>>>>>>>>>>>>>>:::(buffLen != sz_rfbClientID)"),
                  std::string::npos)
            << text;
        // Nothing was taken over from the rejected answer: the id is still the placeholder.
        EXPECT_EQ(gm.getMyClientId(), GameManager::kPlaceholderClientId);
    }
}

TEST_F(ClientGameManager, AFailedFirstConnectionSendsNothingAndReachesThePlayerList)
{
    for (bool serverThere : {false, true}) {
        SCOPED_TRACE(serverThere ? "the server closes before its version" : "no server at all");
        FakeServer peer;
        ConnectionStatusLayer lostStatus;
        if (!serverThere) {
            // The port number is still written to the settings below, but with nobody listening
            // there the connection attempt fails.
            peer.stopListening();
        }
        settings->setIntegerForKey("serverPort", peer.port());
        testing::internal::CaptureStdout();
        auto gmOwned = clienttest::tableManager(&cards, &lostStatus, &scoreBoard, &hud);
        GameManager& gm = *gmOwned;
        testing::internal::GetCapturedStdout();
        // The connection writes its log to standard error; capturing it keeps the expected failure
        // out of the test's output.
        testing::internal::CaptureStderr();
        gm.triggerConnection();
        if (serverThere) {
            ASSERT_TRUE(peer.accept());
            peer.closeClient();
        }
        bool reported = eventually([&] {
            // The check runs on the first update that arrives, so the loss has to be the first
            // thing the player list hears.
            return lostStatus.applyUpdates([](const ConnectionStatusLayer::Received& r) { EXPECT_TRUE(r.connectionLost); });
        });
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(reported);
        EXPECT_EQ(gm.getConnection()->getState(), ServerConnection::kStateLost);
    }
}

TEST_F(ClientGameManager, TheTableControlsAndCardTableSendThroughIt)
{
    connectAndSeat();
    // Becomes 19 bytes: type 15 and seven zeros, then 12 and -9 as little-endian 32-bit numbers
    // (-9 is the bytes -9, -1, -1, -1), then the card 33 and the two flags as 1 and 0.
    manager->SendMoveCardToServer(33, 12, -9, true, false);
    EXPECT_EQ(server.readMessageSkippingPings(),
              Bytes({15, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, -9, -1, -1, -1, 33, 1, 0}));
    manager->SendOKToServer();
    EXPECT_EQ(server.readMessageSkippingPings(), Bytes({16, 0, 0, 0, 0, 0, 0, 0}));
    RfbChatMsgClass line;
    line.text = "gg";
    manager->sendChatMsg(line);
    // The client's chat line has the same bytes as the one the test server sends, with both words
    // left at their defaults.
    EXPECT_EQ(server.readMessageSkippingPings(), chatMessage("gg"));

    manager->closeServerConnection();
    EXPECT_TRUE(server.seesClose());
}

// The game-over screen stands over the table as the game ended: the states of the next game wait
// until the player chooses to play again, which answers the game's end with the OK.
TEST_F(ClientGameManager, AtTheGamesEndTheTableIsHeldUntilPlayAgain)
{
    connectAndSeat();
    answerIdentity(12);
    RFBGameStateClass over = stateWithSeats({12, 66001});
    over.setGameStage(STAGE_GAME_OVER);
    server.send(encode(over));
    // The hold begins behind the final state: that one still reaches the table, and only those
    // after it wait.
    EXPECT_EQ(cardTableState(), encode(over));
    EXPECT_TRUE(manager->isHoldingGameEnd());
    // Two states are held back so that the release can show which one counts: STAGE_NEW_GAME is
    // passed over and STAGE_CUT, the last to come, is shown.
    for (GameStateStage next : {STAGE_NEW_GAME, STAGE_CUT}) {
        RFBGameStateClass state = stateWithSeats({12, 66001});
        state.setGameStage(next);
        server.send(encode(state));
    }
    // A chat line behind them shows they have been read; none of them reached the table.
    server.send(chatMessage("sync"));
    eventually([&] { return status.applyUpdates([](const ConnectionStatusLayer::Received&) {}); });
    EXPECT_FALSE(cards.applyNewState([](CribbageGameState&) {}));
    EXPECT_EQ(manager->getView().state.getGameStage(), STAGE_GAME_OVER);

    manager->playAgain();
    EXPECT_FALSE(manager->isHoldingGameEnd());
    EXPECT_EQ(manager->getView().state.getGameStage(), STAGE_CUT) << "the latest state, at once";
    // The server had gone on by itself: no OK is left to give.
    RFBGameStateClass again = stateWithSeats({12, 66001});
    again.setGameStage(STAGE_GAME_OVER);
    // This time no later state follows the end, so playing again is what answers it.
    server.send(encode(again));
    EXPECT_EQ(cardTableState(), encode(again));
    manager->playAgain();
    EXPECT_EQ(server.readMessageSkippingPings(), Bytes({16, 0, 0, 0, 0, 0, 0, 0})) << "the OK of the second end";
}

TEST_F(ClientGameManager, ALossNoticedLaterReachesThePlayerList)
{
    connectAndSeat();
    server.closeClient();
    EXPECT_TRUE(eventually([&] {
        // The send is repeated inside the poll because a first write to a peer that has closed can
        // still succeed in TCP; a later one meets the error.
        manager->SendOKToServer();
        return status.applyUpdates([](const ConnectionStatusLayer::Received& r) { EXPECT_TRUE(r.connectionLost); });
    }));
}

TEST_F(ClientGameManager, SendsAndClosesBeforeTheConnectionExistsDoNothing)
{
    makeManager();
    // The connection object comes into being with triggerConnection, so the calls below have to
    // cope with a null one.
    EXPECT_EQ(manager->getConnection(), nullptr);
    manager->SendMoveCardToServer(1, 2, 3, false, false);
    manager->SendOKToServer();
    manager->sendChatMsg(RfbChatMsgClass());
    // The close is remembered although there is nothing to close yet, and the trigger that follows
    // respects it.
    manager->closeServerConnection();
    // Closed before the connect thread ran: it opens nothing.
    manager->triggerConnection();
    EXPECT_FALSE(server.hasPendingConnection(50ms));
    manager.reset();
    // Asked once more after the manager is gone, in case ending it let a waiting connection
    // attempt through.
    EXPECT_FALSE(server.hasPendingConnection(0ms));
}

TEST_F(ClientGameManager, LeavingTheTableWhileConnectingIsSafe)
{
    // Counted before the manager exists, so the number to return to holds none of its threads.
    int threadsBefore = threadCount();
    makeManager();
    manager->triggerConnection();
    ASSERT_TRUE(server.accept());
    // The server never answers the handshake; the player leaves.
    std::this_thread::sleep_for(20ms);
    // The connect thread is waiting for a version that will not come. Destroying the manager has
    // to break that wait, end the thread and close the socket, which the two checks below look at.
    manager.reset();
    EXPECT_TRUE(threadCountSettlesAt(threadsBefore));
    EXPECT_TRUE(server.seesClose());
}

} // namespace

namespace {

TEST_F(ClientGameManager, AfterTheServerClosesItReconnectsByItselfAndSaysTheSeatWasLost)
{
    // Set before the connection is made, in place of the fixture's hour, so the tries come within
    // the time a test can wait.
    GameManager::setReconnectDelays(10ms, 40ms);
    seatAs(12);
    server.closeClient();
    // The loss is awaited before the server accepts again; otherwise a quick reconnect could
    // replace it before it was seen.
    EXPECT_TRUE(statusComesTo([](const ConnectionStatusLayer::Received& r) { return r.connectionLost; }));
    EXPECT_TRUE(eventually([&] { return manager->isReconnecting(); }));

    ASSERT_TRUE(server.accept());
    expectSeatRequestsAgain();
    // The join seats the player at a new table: the seat they had is gone, and they are told.
    EXPECT_TRUE(statusComesTo([](const ConnectionStatusLayer::Received& r) {
        return !r.connectionLost && !r.reconnecting && r.seatLost;
    }));
    EXPECT_FALSE(manager->isReconnecting());

    // The new connection works as the first did, and a loss on it is tried again in turn.
    server.send(identityMessage(31, "Bob", 4));
    // The id from the new connection replaces the 12 of the first one.
    EXPECT_TRUE(eventually([&] { return manager->getMyClientId() == 31; }));
    manager->SendOKToServer();
    EXPECT_EQ(server.readMessageSkippingPings(), Bytes({16, 0, 0, 0, 0, 0, 0, 0}));
    server.closeClient();
    ASSERT_TRUE(server.accept());
    expectSeatRequestsAgain();
    EXPECT_TRUE(statusComesTo([](const ConnectionStatusLayer::Received& r) {
        return !r.connectionLost && !r.reconnecting;
    }));
}

TEST_F(ClientGameManager, EachFailedTryWaitsLongerThanTheOneBefore)
{
    using Clock = std::chrono::steady_clock;
    GameManager::setReconnectDelays(40ms, 160ms);
    seatAs(12);
    // Every try is accepted and closed before the version: a failed handshake, a failed try.
    std::vector<Clock::time_point> tries;
    // This ends the working connection; the closes in the loop each end a try.
    server.closeClient();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(server.accept());
        tries.push_back(Clock::now());
        server.closeClient();
    }
    // The pauses double from 40 ms and stop growing at 160 ms. Five tries have four gaps between
    // them, so the first pause of 40 ms is not in the list, which begins at 80 and then stays at
    // 160.
    const std::vector<std::chrono::milliseconds> atLeast = {80ms, 160ms, 160ms, 160ms};
    for (std::size_t i = 0; i + 1 < tries.size(); ++i) {
        SCOPED_TRACE(i);
        // Only a lower bound is checked, so a slow machine that stretches a pause does not fail
        // the test.
        EXPECT_GE(tries[i + 1] - tries[i], atLeast[i]);
    }
    EXPECT_TRUE(manager->isReconnecting());
    // A try that works ends it.
    ASSERT_TRUE(server.accept());
    expectSeatRequestsAgain();
    EXPECT_TRUE(eventually([&] { return !manager->isReconnecting(); }));
}

TEST_F(ClientGameManager, NoTryIsMadeInTheBackgroundAndTheReturnTriesAtOnce)
{
    GameManager::setReconnectDelays(10ms, 10ms);
    seatAs(12);
    manager->pausePings();
    server.closeClient();
    EXPECT_TRUE(statusComesTo([](const ConnectionStatusLayer::Received& r) { return r.connectionLost; }));
    // With pauses of 10 ms a try would be due many times over in 300 ms, so silence that long
    // shows they are held back.
    EXPECT_FALSE(server.hasPendingConnection(300ms));
    manager->resumePings();
    ASSERT_TRUE(server.accept());
    expectSeatRequestsAgain();
    // The connection made on the return has its pings on, although they were paused when the old
    // one was lost.
    EXPECT_TRUE(manager->getConnection()->isPingEnabled());
}

TEST_F(ClientGameManager, TheReturnFromTheBackgroundCutsALongPauseShort)
{
    // Without the return the next try would come after an hour.
    seatAs(12);
    server.closeClient();
    EXPECT_TRUE(eventually([&] { return manager->isReconnecting(); }));
    // The manager is reconnecting but sits in the fixture's pause of an hour, so nothing arrives
    // yet.
    EXPECT_FALSE(server.hasPendingConnection(100ms));
    manager->pausePings();
    manager->resumePings();
    ASSERT_TRUE(server.accept());
    expectSeatRequestsAgain();
    // Leaving the table during a pause of an hour returns at once.
    server.closeClient();
    EXPECT_TRUE(eventually([&] { return manager->isReconnecting(); }));
    // The pause has to be interruptible: a plain sleep would hold up this reset for the rest of
    // the hour.
    manager.reset();
}

} // namespace

namespace {

// On a server with the extension the seat is asked back by the token it gave; what follows depends
// on the answer.
TEST_F(ClientGameManager, OnTheExtensionTheSeatIsAskedBackByItsToken)
{
    GameManager::setReconnectDelays(10ms, 40ms);
    RfbSeatToken token{};
    // Letters from a to z, starting over after 26, make a printable token, so its text could be
    // found in the output if it were written there.
    for (std::size_t i = 0; i < token.size(); ++i) {
        token[i] = static_cast<unsigned char>('a' + i % 26);
    }
    const std::string tokenText(token.begin(), token.end());
    struct Case {
        const char* what;
        // The server's replies in order, one for each time the client asks. StillConnected makes
        // it ask again; the other results settle the matter.
        std::vector<RfbReclaimResult> answers;
        // Also the expected value of seatLost: the player is told of a loss exactly when a new
        // join is needed.
        bool joinsAgain;
    };
    const std::vector<Case> cases = {
        {"given back", {RfbReclaimResult::GivenBack}, false},
        {"not kept", {RfbReclaimResult::NotKept}, true},
        {"not from here", {RfbReclaimResult::NotFromHere}, true},
        {"the old connection still live, then given back",
         {RfbReclaimResult::StillConnected, RfbReclaimResult::StillConnected, RfbReclaimResult::GivenBack}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeServer peer;
        ConnectionStatusLayer peerStatus;
        CardLayer table;
        settings->setIntegerForKey("serverPort", peer.port());
        testing::internal::CaptureStdout();
        {
            // The inner block destroys the manager before the capture is read, so what it prints
            // while ending is searched for the token as well.
            auto gmOwned = clienttest::tableManager(&table, &peerStatus, &scoreBoard, &hud);
        GameManager& gm = *gmOwned;
            gm.triggerConnection();
            ASSERT_TRUE(peer.accept());
            // Both sides have to name the extended version, here and again on the reconnect, for
            // the token messages to be used.
            ASSERT_EQ(peer.handshake(RfbProtocol::extendedVersionMessage()), RfbProtocol::extendedVersionMessage());
            for (int i = 0; i < 3; ++i) {
                peer.readMessageSkippingPings();
            }
            peer.send(identityMessage(12, "Bob", 4));
            peer.send(seatTokenMessage(token));
            peer.send(encode(stateWithSeats({12, 66000})));
            // The state was sent last, so once it has reached the table the token before it has
            // been read and the connection may be closed.
            ASSERT_TRUE(eventually([&] { return table.applyNewState([](CribbageGameState&) {}); }));

            peer.closeClient();
            ASSERT_TRUE(peer.accept());
            ASSERT_EQ(peer.handshake(RfbProtocol::extendedVersionMessage()), RfbProtocol::extendedVersionMessage());
            Bytes identity = peer.readMessageSkippingPings();
            ASSERT_EQ(identity.size(), 48u);
            EXPECT_EQ(WireBytes::getInt32(&identity[8]), GameManager::kPlaceholderClientId);
            // Each round expects a full request with the same token, so for the last case the
            // client asks three times before it gets the seat.
            for (RfbReclaimResult answer : c.answers) {
                Bytes reclaim = peer.readMessageSkippingPings();
                ASSERT_EQ(reclaim.size(), static_cast<std::size_t>(sz_rfbReclaimSeatMsg));
                EXPECT_EQ(reclaim[0], rfbReclaimSeat);
                EXPECT_EQ(RfbExtensionMessages::readReclaimSeat(reclaim.data()), token);
                peer.send(reclaimResultMessage(answer));
            }
            ConnectionStatusLayer::Received got;
            EXPECT_TRUE(eventually([&] {
                bool done = false;
                peerStatus.applyUpdates([&](const ConnectionStatusLayer::Received& r) {
                    got = r;
                    done = !r.reconnecting && !r.connectionLost;
                });
                return done;
            }));
            EXPECT_EQ(got.seatLost, c.joinsAgain);
            // The OK serves as a marker: whatever the server reads before it is what the client
            // sent to get seated.
            gm.SendOKToServer();
            if (c.joinsAgain) {
                EXPECT_EQ(peer.readMessageSkippingPings(), roomListMessageRequest());
                EXPECT_EQ(peer.readMessageSkippingPings()[0], rfbRequestJoinRoom);
            }
            // Given back, the seat needs no join: the next thing the server hears is the OK.
            EXPECT_EQ(peer.readMessageSkippingPings(), Bytes({16, 0, 0, 0, 0, 0, 0, 0}));
        }
        const std::string text = testing::internal::GetCapturedStdout();
        EXPECT_EQ(text.find(tokenText), std::string::npos) << "the token is never written out";
    }
}

} // namespace

namespace {

// The extension's news reach the layer that shows it: a chat line with its sender (none for the
// operator's), the running turn limits; a broken one reaches nobody.
TEST_F(ClientGameManager, TheExtensionsNewsReachTheirLayers)
{
    // No connection is made here: handOver gives the messages directly to the manager.
    makeManager();
    RfbChatFrom ann;
    ann.senderId = 31;
    ann.senderName = "Ann";
    ann.text = "gg";
    // The sender's fields stay unset, which is what makes this line the operator's.
    RfbChatFrom operatorLine;
    operatorLine.text = "restart at noon";
    struct Case {
        const char* what;
        Bytes message;
        std::optional<std::string> sender;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"a player's line", chatFromMessage(ann), std::string("Ann"), "gg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handOver(*manager, c.message);
        ConnectionStatusLayer::Received got = statusNews();
        EXPECT_TRUE(got.chatArrived);
        EXPECT_EQ(got.chatSender, c.sender);
        EXPECT_EQ(got.chatText, c.text);
    }
    // The operator's word is a notice, for the table's strip of notices; the chat keeps it among
    // the lines said, but shows no bubble for it.
    handOver(*manager, chatFromMessage(operatorLine));
    EXPECT_TRUE(manager->getView().chat.notice);
    EXPECT_EQ(manager->getView().chat.line.text, "restart at noon");
    EXPECT_FALSE(manager->getView().chat.sender);
    ASSERT_FALSE(status.getChatHistory().empty());
    EXPECT_EQ(status.getChatHistory().back(), "restart at noon");
    // The notice went into the history without raising an update for the player list.
    EXPECT_FALSE(status.applyUpdates([](const ConnectionStatusLayer::Received&) {}));
    Bytes broken = chatFromMessage(ann);
    // Two bytes short of the whole message, so it has to be dropped without reaching the layer.
    broken.resize(broken.size() - 2);
    handOver(*manager, broken);
    EXPECT_FALSE(status.applyUpdates([](const ConnectionStatusLayer::Received&) {}));

    // Checked before the first notice, so the change at the end is known to come from the whole
    // one.
    EXPECT_FALSE(scoreBoard.getTurnLimitClocks().isAnnounced());
    Bytes limits = turnLimitMessage({{12, 20, 25}});
    handOver(*manager, Bytes(limits.begin(), limits.end() - 1));
    EXPECT_FALSE(scoreBoard.getTurnLimitClocks().isAnnounced()) << "a broken notice is dropped";
    handOver(*manager, limits);
    EXPECT_TRUE(scoreBoard.getTurnLimitClocks().isAnnounced());
}

} // namespace
