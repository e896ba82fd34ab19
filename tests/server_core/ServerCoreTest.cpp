/*
 * Plays small protocol clients against a running server and checks the replies, the chat record
 * and the log for joining, room lists, chat, dropped clients and the cut. Connections are real
 * loopback sockets, but time is the fixture's manual clock, so waits of 30 or 50 seconds pass by
 * calling advance with a witness connection. Replies queue up per connection, and expect throws
 * away whatever lies before the type it looks for. Tests therefore first read the messages caused
 * by joining, so that a later expect can find only what the step under test produced.
 */
#include "ServerFixture.h"

#include "model/HandIds.h"

#include <memory>

namespace {

using ServerCore = ServerFixture;

// A connection that identified itself and sits nowhere; it witnesses the read loop's passes.
std::unique_ptr<TestClient> witness(int port)
{
    // The identity reply is read here, but no join is sent, so the witness takes no seat and its
    // room-list requests in advance disturb no table.
    auto w = std::make_unique<TestClient>(port);
    EXPECT_TRUE(w->handshake());
    w->sendIdentity("witness");
    EXPECT_TRUE(w->expect(rfbClientIdentity).has_value());
    return w;
}

TEST_F(ServerCore, FirstClientGetsItsSocketNumberAndRoomOne)
{
    TestClient a(port_);
    const int id = a.joinAs("Al", rfbJoinModeComputer);
    // The server runs in this same process, so its end of the connection can be looked up among
    // the process's own descriptors and compared with the id.
    EXPECT_EQ(id, serverSideFd(a));

    std::optional<WireMessage> state = a.next();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->type, rfbGameState);
    std::optional<WireMessage> list = a.next();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->type, rfbClientList);
    RFBClientListClass clients = list->clientList();
    ASSERT_EQ(clients.count, 1);
    EXPECT_EQ(clients.clients[0].clientId, id);
    EXPECT_STREQ(clients.clients[0].name, "Al");

    // The room list that joinAs read was requested before its join, so a new request is needed to
    // see the room.
    a.sendRoomListRequest();
    std::optional<WireMessage> rooms = a.expect(rfbRoomList);
    ASSERT_TRUE(rooms);
    EXPECT_EQ(roomIdsOf(*rooms), std::vector<int>{1});
    // Entries start after the 12-byte header, so 12 + 4 is the second integer of the first entry.
    // Offset 4 in the header, checked next, gives the size of one entry.
    EXPECT_EQ(rooms->int32At(12 + 4), 1);
    EXPECT_EQ(rooms->int32At(4), sz_rfbRoomEntry);
}

TEST_F(ServerCore, TwoOpponentSeekersShareARoomAndBothGetStateThenList)
{
    TestClient a(port_);
    const int idA = a.joinAs("Ann", rfbJoinModeOpponent);
    // Waiting for Ann's list proves she is seated before Bob connects, which fixes the order idA,
    // idB below. It also clears the messages of her own join, leaving those of Bob's.
    ASSERT_TRUE(a.expect(rfbClientList));
    TestClient b(port_);
    const int idB = b.joinAs("Bob", rfbJoinModeOpponent);

    for (TestClient* c : {&a, &b}) {
        // Uses next instead of expect, so that a message in the wrong order, or an extra one
        // between the two, fails the test.
        std::optional<WireMessage> state = c->next();
        ASSERT_TRUE(state);
        ASSERT_EQ(state->type, rfbGameState);
        RFBGameStateClass game = state->gameState();
        EXPECT_EQ(game.getGameStage(), STAGE_NEW_GAME);
        EXPECT_NE(game.getHandByID(idA), nullptr);
        EXPECT_NE(game.getHandByID(idB), nullptr);
        std::optional<WireMessage> list = c->next();
        ASSERT_TRUE(list);
        ASSERT_EQ(list->type, rfbClientList);
        RFBClientListClass clients = list->clientList();
        ASSERT_EQ(clients.count, 2);
        EXPECT_EQ(clients.clients[0].clientId, idA);
        EXPECT_EQ(clients.clients[1].clientId, idB);
    }
}

TEST_F(ServerCore, JoinModeOneSeatsNobodyAndSendsNothing)
{
    TestClient a(port_);
    a.joinAs("Nobody", rfbJoinModeNoSeat);
    EXPECT_TRUE(a.silentFor(300));
    a.sendRoomListRequest();
    std::optional<WireMessage> rooms = a.expect(rfbRoomList);
    ASSERT_TRUE(rooms);
    EXPECT_TRUE(roomIdsOf(*rooms).empty());
    // The header alone, with a count of zero and no entries.
    EXPECT_EQ(rooms->bytes.size(), 12u);
}

TEST_F(ServerCore, LonePlayerGetsAComputerAfterTheWaitAndANewSeekerGetsANewRoom)
{
    auto w = witness(port_);
    TestClient a(port_);
    const int idA = a.joinAs("Ann", rfbJoinModeOpponent);
    ASSERT_TRUE(a.expect(rfbClientList));
    // One second past the 30 that the fixture sets as the longest wait for an opponent.
    advance(31, *w);
    std::optional<WireMessage> list = a.expect(rfbClientList);
    ASSERT_TRUE(list);
    RFBClientListClass clients = list->clientList();
    ASSERT_EQ(clients.count, 2);
    EXPECT_EQ(clients.clients[0].clientId, idA);
    // A person's id is a socket number, as the first test checks; ids from 66000 up mark the
    // computer.
    EXPECT_GE(clients.clients[1].clientId, 66000);

    TestClient b(port_);
    b.joinAs("Bob", rfbJoinModeOpponent);
    b.sendRoomListRequest();
    std::optional<WireMessage> rooms = b.expect(rfbRoomList);
    ASSERT_TRUE(rooms);
    EXPECT_EQ(roomIdsOf(*rooms), (std::vector<int>{1, 2}));
}

TEST_F(ServerCore, ChatReachesEveryMemberWithTheFirstWordTwiceAndIsRecorded)
{
    TestClient a(port_);
    a.joinAs("Ann", rfbJoinModeOpponent);
    TestClient b(port_);
    b.joinAs("Bob", rfbJoinModeOpponent);
    ASSERT_TRUE(a.expect(rfbClientList));
    // Ann is sent two lists, one for her own join and one for Bob's. Once both are read, the two
    // are known to share the room.
    ASSERT_TRUE(a.expect(rfbClientList));
    ASSERT_TRUE(b.expect(rfbClientList));

    // Not seated: its line reaches no room.
    TestClient outsider(port_);
    outsider.joinAs("Out", rfbJoinModeNoSeat);
    outsider.sendChat("nobody hears", 1, 1);

    a.sendChat("hi", 7, 9);
    for (TestClient* c : {&a, &b}) {
        std::optional<WireMessage> m = c->expect(rfbChat);
        ASSERT_TRUE(m);
        RfbChatMsgClass chat = m->chat();
        EXPECT_EQ(chat.text, "hi");
        EXPECT_EQ(chat.word1, 7);
        EXPECT_EQ(chat.word2, 7);
    }
    EXPECT_TRUE(outsider.silentFor(200));
    // The single line also shows that the outsider's chat, sent earlier, was not recorded.
    EXPECT_EQ(server_->getAllChatHistory(), "Room-ID:1\nNumber of clients:2\nChat History:\n\nhi\n\n\n\n");
}

TEST_F(ServerCore, SilentClientIsDroppedAfterFiftySecondsAndItsSeatGoesToTheComputer)
{
    auto w = witness(port_);
    TestClient a(port_);
    const int idA = a.joinAs("Ann", rfbJoinModeOpponent);
    TestClient b(port_);
    const int idB = b.joinAs("Bob", rfbJoinModeOpponent);
    ASSERT_TRUE(b.expect(rfbClientList));
    ASSERT_TRUE(a.expect(rfbClientList));
    ASSERT_TRUE(a.expect(rfbClientList));

    // Counting from the joins: Ann and the witness ping at 30 s, and at 50 s Bob has been silent
    // for exactly 50, which is still allowed. At 51 s no check is due, and at 52 s Bob is over the
    // limit, while Ann last pinged at 50 and the witness at 30.
    advance(30, *w);
    a.sendPing();
    w->sendPing();
    advance(20, *w);
    EXPECT_FALSE(b.closedByServer(100)) << "50 seconds of silence are not yet more than 50";
    a.sendPing();
    // The clients are pinged, and checked, only when more than a second passed since the last time.
    advance(1, *w);
    EXPECT_FALSE(b.closedByServer(100));
    advance(1, *w);
    EXPECT_TRUE(b.closedByServer());

    // List, state and notice are read in the order they are sent; asking for a later one first
    // would discard those before it.
    std::optional<WireMessage> list = a.expect(rfbClientList);
    ASSERT_TRUE(list);
    RFBClientListClass clients = list->clientList();
    ASSERT_EQ(clients.count, 2);
    EXPECT_EQ(clients.clients[0].clientId, idA);
    EXPECT_GE(clients.clients[1].clientId, 66000);
    EXPECT_STREQ(clients.clients[1].name, "Bot for Bob");
    std::optional<WireMessage> state = a.expect(rfbGameState);
    ASSERT_TRUE(state);
    RFBGameStateClass game = state->gameState();
    EXPECT_EQ(game.getHandByID(idB), nullptr);
    std::optional<WireMessage> notice = a.expect(rfbChat);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->chat().text, "Bob left: the computer plays for Bob");
    // The two left are Ann and the witness.
    EXPECT_TRUE(eventually([&] { return server_->getServerStatus().find("Clients connected: 2\n") == 0; }));
}

TEST_F(ServerCore, FortyRoomsGiveARoomListOfTheThirtySevenLowest)
{
    // Every player here comes from one address; what is tried is the list, not that limit.
    ServerConfig::getInst().m_maxConnectionsPerAddress = 0;
    // The server has been running since SetUp, so the changed setting is handed to it here.
    server_->useSettings(ServerConfig::getInst());
    std::vector<std::unique_ptr<TestClient>> players;
    for (int i = 0; i < 40; ++i) {
        // The vector keeps the connections open until the list is read; a destroyed client closes
        // its socket and gives up its seat.
        players.push_back(std::make_unique<TestClient>(port_));
        players.back()->joinAs("p" + std::to_string(i), rfbJoinModeComputer);
    }
    TestClient asker(port_);
    asker.joinAs("asker", rfbJoinModeNoSeat);
    asker.sendRoomListRequest();
    std::optional<WireMessage> rooms = asker.expect(rfbRoomList);
    ASSERT_TRUE(rooms);
    std::vector<int> expected;
    for (int id = 1; id <= 37; ++id) {
        expected.push_back(id);
    }
    EXPECT_EQ(roomIdsOf(*rooms), expected);
    // Since roomIdsOf goes by the count in the header, that count must be 37 too; the size shows
    // that nothing follows the last entry.
    EXPECT_EQ(rooms->bytes.size(), static_cast<std::size_t>(12 + 37 * sz_rfbRoomEntry));
}

TEST_F(ServerCore, StartLogAlwaysNamesPort5001)
{
    // SetUp already started the server with logging at level 0, so it is started again with the
    // level raised and stderr captured beforehand.
    server_->stopServer();
    ServerLog::setLogLevel(LOGLEVEL_INFO);
    ServerLog::setTimestamps(false);
    testing::internal::CaptureStderr();
    start();
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(port_, 5001);
    EXPECT_NE(out.find("<6>Server Started running on 5001\n"), std::string::npos) << out;
    // The rule's own line feed ends an empty line, which carries its priority too.
    EXPECT_NE(out.find("<6>------------------------\n<6>0\n<6>------------------------\n<6>\n"), std::string::npos) << out;
}

TEST_F(ServerCore, UnknownTypeByteClosesThatConnectionWhileTheOthersPlayOn)
{
    TestClient a(port_);
    a.joinAs("Ann", rfbJoinModeOpponent);
    TestClient b(port_);
    b.joinAs("Bob", rfbJoinModeOpponent);
    ASSERT_TRUE(b.expect(rfbClientList));

    auto w = witness(port_);
    TestClient rogue(port_);
    rogue.joinAs("Rogue", rfbJoinModeComputer);
    // A game state travels from server to client, so its type byte means nothing as a client's
    // message. One byte is enough, because the type comes first.
    rogue.send(std::string(1, static_cast<char>(rfbGameState)));
    EXPECT_TRUE(rogue.closedByServer());
    // The core forgets the closed connection at its next ping.
    advance(2, *w);

    a.sendChat("still here");
    std::optional<WireMessage> m = b.expect(rfbChat);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->chat().text, "still here");
    // Rogue had a room with the computer; the count falls back to one when that room goes.
    EXPECT_TRUE(eventually([&] { return server_->getServerStatus().find("Rooms: 1\n") != std::string::npos; }));
}

// Moves and OKs drive the room: the cut is taken from the table by the mover only.
TEST_F(ServerCore, CutMoveIsAppliedAndAnsweredWithTheState)
{
    auto w = witness(port_);
    TestClient a(port_);
    const int idA = a.joinAs("Ann", rfbJoinModeOpponent);
    TestClient b(port_);
    const int idB = b.joinAs("Bob", rfbJoinModeOpponent);
    // Each join sends its state before its list, so after both lists the next state Ann reads
    // comes from the clock moving on.
    ASSERT_TRUE(a.expect(rfbClientList));
    ASSERT_TRUE(a.expect(rfbClientList));
    advance(3, *w);
    std::optional<WireMessage> cut = a.expect(rfbGameState);
    ASSERT_TRUE(cut);
    RFBGameStateClass game = cut->gameState();
    ASSERT_EQ(game.getGameStage(), STAGE_CUT);
    const RFBHandClass* table = game.getHandByID(HAND_TABLE);
    ASSERT_TRUE(table != nullptr && table->getNumCards() > 1);

    // B may not take a card into A's hand; the unchanged state still goes out.
    b.sendMove(table->cards[0].id, HAND_TABLE, idA);
    // Waiting for this state also proves that Bob's move was handled before Ann sends hers.
    std::optional<WireMessage> refused = a.expect(rfbGameState);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->gameState().getHandByID(idA)->getNumCards(), 0);

    a.sendMove(table->cards[0].id, HAND_TABLE, idA);
    // Bob still has states queued from the join, the cut and the refused move, so his stream is
    // read until it goes quiet and the last state counts.
    std::optional<RFBGameStateClass> after = b.latestState();
    ASSERT_TRUE(after);
    // Only the number of cards is compared, as the server draws the cut card itself and need not
    // take the one named.
    EXPECT_EQ(after->getHandByID(idA)->getNumCards(), 1);
    EXPECT_EQ(after->getHandByID(idB)->getNumCards(), 0);
}

} // namespace
