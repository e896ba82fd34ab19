/*
 * Runs two game servers as real processes sharing one Redis and checks how they bring players
 * together. A client that waits on one server is listed in Redis; a client asking on the other
 * gets a go-to message with host, port and ticket, connects there and presents the ticket in place
 * of a join. The helpers play the client's side of this exchange, each leaving the next answer
 * unread for its caller. Because the servers write to Redis in their own time, tests wait for a
 * key or count to appear before the step that depends on it.
 */
#include "ClusterProcesses.h"

#include "net/CallbackResponseHandler.h"
#include "net/MessageCodec.h"
#include "net/ServerConnection.h"

namespace {

std::optional<RfbMessage> decoded(const WireMessage& m)
{
    return MessageCodec::decode(std::span<const char>(m.bytes.data(), m.bytes.size()));
}

std::optional<RfbGoToServerMsg> goToOf(const std::optional<WireMessage>& m)
{
    // Gives nothing in three cases: no message came, it could not be decoded, or it is of another
    // kind. Callers need only one check.
    if (!m) {
        return std::nullopt;
    }
    const std::optional<RfbMessage> message = decoded(*m);
    const auto* goTo = message ? std::get_if<RfbGoToServerMsg>(&*message) : nullptr;
    // goTo points into the local message, so the value is copied out before that goes.
    return goTo ? std::optional<RfbGoToServerMsg>(*goTo) : std::nullopt;
}

// The result a server gave a presented ticket, or -1 when none came.
int ticketResult(TestClient& client)
{
    // The result code is the 32-bit integer at byte 8 of the message.
    const std::optional<WireMessage> m = client.expect(rfbTicketResult);
    return m ? m->int32At(8) : -1;
}

// Handshake (extended), identity and a ticket in place of the join, as a client sent elsewhere does.
void presentTicket(TestClient& client, const std::string& name, const RfbTicket& ticket)
{
    ASSERT_TRUE(client.handshakeExtended());
    client.sendIdentity(name);
    client.send(MessageCodec::encoded(RfbPresentTicketMsg{ticket}));
    // The answer to the ticket is left unread, for ticketResult. A failed ASSERT leaves only this
    // helper, and the test itself goes on.
    ASSERT_TRUE(client.expect(rfbClientIdentity));
}

// The names in the next client list.
std::vector<std::string> namesInNextList(TestClient& client)
{
    std::vector<std::string> names;
    // When no list comes the result stays empty, which matches none of the name lists the tests
    // expect.
    if (std::optional<WireMessage> list = client.expect(rfbClientList)) {
        for (const RfbClientInfo& info : list->clientList().clients) {
            names.emplace_back(info.name);
        }
    }
    return names;
}

// Handshake (extended), identity, room list and a join for an opponent.
void askForOpponent(TestClient& client, const std::string& name)
{
    ASSERT_TRUE(client.handshakeExtended());
    client.sendIdentity(name);
    client.sendRoomListRequest();
    client.sendJoin(rfbJoinModeOpponent);
    ASSERT_TRUE(client.expect(rfbClientIdentity));
    // What follows depends on the server: a game state for a client seated here, or a go-to
    // message for one sent elsewhere. The caller reads it.
    ASSERT_TRUE(client.expect(rfbRoomList));
}

// Gives each test its own Redis and two servers, A and B, that know each other only through it.
// Members go in reverse order of declaration, so the servers end before the Redis they use.
class Cluster : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(redis_.start()) << "redis-server did not answer";
        a_ = std::make_unique<GameServerProcess>(redis_.address());
        b_ = std::make_unique<GameServerProcess>(redis_.address());
        ASSERT_TRUE(a_->start()) << a_->log();
        ASSERT_TRUE(b_->start()) << b_->log();
        // A started server answers on its ports, but its lease may not be in Redis yet. Without
        // this wait a test could begin while one server does not know of the other.
        ASSERT_TRUE(eventually([&] { return leases() == 2; }, 10000)) << a_->log() << b_->log();
    }
    int leases()
    {
        const std::string keys = redis_.command({"KEYS", "crib:lease:*"});
        // command() puts a space after each item of an array, so counting spaces counts keys: "k1
        // k2 " gives 2. An "(error)" answer has no space and gives 0, so a wait for leases simply
        // goes on.
        return static_cast<int>(std::count(keys.begin(), keys.end(), ' '));
    }
    // Ann waits on server A; true once the cluster's waiting list holds her room.
    void annWaitsOnA(TestClient& ann)
    {
        askForOpponent(ann, "Ann");
        ASSERT_TRUE(ann.expect(rfbGameState));
        // Ann's game state can arrive before her room is in the shared list. If Bob asked B in
        // between, B would find nobody waiting and seat him there.
        ASSERT_TRUE(eventually([&] { return redis_.command({"ZCARD", "crib:waiting"}) == "1"; }));
    }

    // Ann waits on A, Bob asks for an opponent on B: where B sends him.
    std::optional<RfbGoToServerMsg> bobSentToAnn(TestClient& ann, TestClient& bob)
    {
        annWaitsOnA(ann);
        askForOpponent(bob, "Bob");
        return goToOf(bob.expect(rfbGoToServer));
    }

    RedisProcess redis_;
    std::unique_ptr<GameServerProcess> a_;
    std::unique_ptr<GameServerProcess> b_;
};

TEST_F(Cluster, APersonArrivingOnAnotherServerIsSentToTheOneWhereSomebodyWaitsAndTheyMeet)
{
    TestClient ann(a_->gamePort());
    TestClient bob(b_->gamePort());
    const std::optional<RfbGoToServerMsg> goTo = bobSentToAnn(ann, bob);
    ASSERT_TRUE(goTo) << b_->log();
    EXPECT_EQ(goTo->host, "127.0.0.1");
    EXPECT_EQ(goTo->port, a_->gamePort());
    // Read once, without waiting: Ann's entry must be gone by the time Bob is told where to go, or
    // a third player could be sent to the same seat.
    EXPECT_EQ(redis_.command({"ZCARD", "crib:waiting"}), "0") << "Ann's place is taken once";
    // Only the ticket's hash is kept.
    const std::string tickets = redis_.command({"KEYS", "crib:ticket:*"});
    EXPECT_EQ(std::count(tickets.begin(), tickets.end(), ' '), 1);
    std::string plain(goTo->ticket.begin(), goTo->ticket.end());
    // Looks for the ticket's raw bytes in the names of all keys; the values stored under them are
    // not searched.
    EXPECT_EQ(redis_.command({"KEYS", "*"}).find(plain), std::string::npos);

    TestClient there(goTo->port);
    presentTicket(there, "Bob", goTo->ticket);
    EXPECT_EQ(ticketResult(there), static_cast<int>(RfbTicketResult::Seated));
    ASSERT_TRUE(there.expect(rfbSeatToken));
    const std::vector<std::string> names = namesInNextList(there);
    // The list is in order of seating, so Ann, who waited, comes first.
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bob"}));
    // Ann may still have an earlier list unread that holds only herself, so lists are read until
    // one has two names.
    EXPECT_TRUE(eventually([&] { return namesInNextList(ann).size() == 2; }));

    // The same ticket again, and one nobody made: refused, and the holder may join as usual.
    TestClient again(a_->gamePort());
    presentTicket(again, "Eve", goTo->ticket);
    EXPECT_EQ(ticketResult(again), static_cast<int>(RfbTicketResult::Refused));
    RfbTicket forged = goTo->ticket;
    // One flipped bit keeps the ticket well formed but makes it one that no server gave out.
    forged[0] ^= 1;
    TestClient forger(a_->gamePort());
    presentTicket(forger, "Mallory", forged);
    EXPECT_EQ(ticketResult(forger), static_cast<int>(RfbTicketResult::Refused));
    // The same connection goes on to join a computer game, which shows that a refusal does not end
    // it.
    forger.sendJoin(rfbJoinModeComputer);
    EXPECT_TRUE(forger.expect(rfbGameState));
    EXPECT_NE(a_->log().find("refused: unknown, spent, expired or for another server"), std::string::npos);
}

TEST_F(Cluster, ATicketIsGoodOnlyOnTheServerItNamesAndATicketFromAClientSeatedAlreadyChangesNothing)
{
    TestClient ann(a_->gamePort());
    TestClient bob(b_->gamePort());
    const std::optional<RfbGoToServerMsg> goTo = bobSentToAnn(ann, bob);
    ASSERT_TRUE(goTo);

    // Presented on B, which did not get it: refused there, and still good on A.
    TestClient wrong(b_->gamePort());
    // The order matters: B is tried first, so that being seated on A afterwards proves the refusal
    // did not spend the ticket.
    presentTicket(wrong, "Bob", goTo->ticket);
    EXPECT_EQ(ticketResult(wrong), static_cast<int>(RfbTicketResult::Refused));
    TestClient there(a_->gamePort());
    presentTicket(there, "Bob", goTo->ticket);
    EXPECT_EQ(ticketResult(there), static_cast<int>(RfbTicketResult::Seated));

    // One seated already presents a ticket: nothing changes.
    there.send(MessageCodec::encoded(RfbPresentTicketMsg{goTo->ticket}));
    // The ticket is spent by now, but the answer is NotFromHere and not Refused: being seated
    // already decides the case before the ticket's worth does.
    EXPECT_EQ(ticketResult(there), static_cast<int>(RfbTicketResult::NotFromHere));
}

TEST_F(Cluster, AClientOfTheBaseProtocolIsPairedOnItsOwnServerAndNeverSentAway)
{
    TestClient ann(a_->gamePort());
    annWaitsOnA(ann);
    TestClient cy(b_->gamePort());
    // Ann's room is already listed, so a client with the extended handshake would be sent to A, as
    // Bob is in the tests above. Cy gets a room of his own on B instead.
    cy.joinAs("Cy", rfbJoinModeOpponent);
    std::optional<WireMessage> state = cy.expect(rfbGameState);
    ASSERT_TRUE(state);
    EXPECT_EQ(namesInNextList(cy), (std::vector<std::string>{"Cy"}));
    EXPECT_TRUE(eventually([&] { return redis_.command({"ZCARD", "crib:waiting"}) == "2"; }))
        << "both wait, each on their own server";
}

TEST_F(Cluster, TheAppFollowsARedirectBySelfAndPlaysWhereSomebodyWaitsWhileItsReconnectsStayWithTheFirstServer)
{
    TestClient ann(a_->gamePort());
    annWaitsOnA(ann);

    std::vector<std::vector<std::string>> lists;
    int identities = 0;
    // The handler writes to lists and identities by reference. All three are declared before the
    // connection, so they outlive it.
    CallbackResponseHandler handler([](MsgType, char*, int) {},
                                    [&](const RfbMessage& message, char*, int) {
                                        if (std::holds_alternative<RfbClientIdentityMsg>(message)) {
                                            ++identities;
                                        } else if (const auto* list = std::get_if<RfbClientListMsg>(&message)) {
                                            std::vector<std::string> names;
                                            for (const RfbClientInfo& info : list->list.clients) {
                                                names.emplace_back(info.name);
                                            }
                                            lists.push_back(names);
                                        }
                                    });
    ServerConnection app("127.0.0.1", b_->gamePort(), false);
    for (MsgType type : {rfbClientIdentity, rfbRoomList, rfbGameState, rfbClientList, rfbSeatToken, rfbChatFrom,
                         rfbTurnLimit, rfbDealCommitment, rfbDealSeed, rfbSocketDisconnected}) {
        app.registerForOnServerResponse(type, &handler);
    }
    app.initialize();
    // The connection moves forward only through update(), so each wait has to call it.
    ASSERT_TRUE(eventually([&] {
        app.update();
        return app.getState() == ServerConnection::kStateHandshaken;
    }));
    RfbClientInfo bob(0, "Bob", "", 2);
    app.RequestClientInfo(&bob);
    app.requestRoomList();
    app.requestJoinRoom(0, rfbJoinModeOpponent);
    // Nothing in this test handles the go-to message or presents a ticket. The connection does
    // both by itself during these updates.
    ASSERT_TRUE(eventually([&] {
        app.update();
        return !lists.empty();
    }, 5000)) << b_->log();
    EXPECT_EQ(lists.back(), (std::vector<std::string>{"Ann", "Bob"}));
    // The test sent Bob's identity once, to B; the second answer comes from A, where the
    // connection introduced him again.
    EXPECT_EQ(identities, 2) << "one answer from each server";
    EXPECT_EQ(app.redirectedTo(), a_->address());
    // The connected port is still B's although play goes on at A, so the two addresses must be
    // kept apart.
    EXPECT_EQ(app.connectedPort(), b_->gamePort());
    EXPECT_EQ(app.getState(), ServerConnection::kStateHandshaken);
}

TEST_F(Cluster, WithRedisStoppedEachServerPlaysOnAloneAndOnceItIsBackTheyMeetAgain)
{
    TestClient ann(a_->gamePort());
    annWaitsOnA(ann);
    redis_.stop();
    // No client asks anything of A here; it has to notice the loss by itself.
    ASSERT_TRUE(eventually([&] { return a_->log().find("cannot be reached") != std::string::npos; }, 5000));
    EXPECT_NE(a_->log().find("this server keeps its own games going and moves nobody"), std::string::npos);

    // Nobody is sent anywhere: Dan is seated on B, Cy meets Ann on A.
    TestClient dan(b_->gamePort());
    askForOpponent(dan, "Dan");
    std::optional<WireMessage> first = dan.next();
    ASSERT_TRUE(first);
    // askForOpponent has read the identity and the room list, so this is the first answer to the
    // join itself.
    EXPECT_NE(first->type, rfbGoToServer);
    EXPECT_EQ(namesInNextList(dan), (std::vector<std::string>{"Dan"}));
    TestClient cy(a_->gamePort());
    askForOpponent(cy, "Cy");
    EXPECT_EQ(namesInNextList(cy), (std::vector<std::string>{"Ann", "Cy"}));
    // A ticket cannot be told good or bad: the answer says so, and the holder joins here.
    TestClient holder(a_->gamePort());
    presentTicket(holder, "Hal", RfbTicket{});
    EXPECT_EQ(ticketResult(holder), static_cast<int>(RfbTicketResult::Unavailable));

    // Back: the leases and Dan's wait are in Redis again, and a newcomer on A is sent to Dan.
    ASSERT_TRUE(redis_.start());
    ASSERT_TRUE(eventually([&] { return leases() == 2; }, 10000)) << a_->log();
    // One and not two: Ann and Cy fill a table on A, so Dan alone still waits.
    EXPECT_TRUE(eventually([&] { return redis_.command({"ZCARD", "crib:waiting"}) == "1"; }, 5000));
    EXPECT_NE(a_->log().find("is back"), std::string::npos);
    TestClient eve(a_->gamePort());
    askForOpponent(eve, "Eve");
    const std::optional<RfbGoToServerMsg> goTo = goToOf(eve.expect(rfbGoToServer));
    ASSERT_TRUE(goTo);
    EXPECT_EQ(goTo->port, b_->gamePort());
}

TEST_F(Cluster, AFriendsCodeMadeOnOneServerIsJoinedThroughAnother)
{
    TestClient ann(a_->gamePort());
    ASSERT_TRUE(ann.handshakeExtended());
    ann.sendIdentity("Ann");
    ann.send(MessageCodec::encoded(RfbFriendTableMsg{RfbFriendTableAction::Open}));
    std::optional<WireMessage> shown = ann.expect(rfbFriendCode);
    ASSERT_TRUE(shown);
    const std::optional<RfbMessage> code = decoded(*shown);
    ASSERT_TRUE(code);
    const std::string text = std::get<RfbFriendCodeMsg>(*code).code;
    ASSERT_FALSE(text.empty());
    // Ann may see her code before its key is in Redis, and B can find her table only through that
    // key.
    ASSERT_TRUE(eventually([&] {
        const std::string keys = redis_.command({"KEYS", "crib:friend:*"});
        return std::count(keys.begin(), keys.end(), ' ') == 1;
    }));
    EXPECT_EQ(redis_.command({"KEYS", "*"}).find(text), std::string::npos) << "only the code's hash is kept";

    RfbJoinByCodeMsg join;
    // The same message is sent three times: by Bob to B, which redirects him; by Bob to A, which
    // seats him; and by Eve to B, once the code is used up.
    join.code = text;
    TestClient bob(b_->gamePort());
    ASSERT_TRUE(bob.handshakeExtended());
    bob.sendIdentity("Bob");
    bob.send(MessageCodec::encoded(join));
    const std::optional<RfbGoToServerMsg> goTo = goToOf(bob.expect(rfbGoToServer));
    ASSERT_TRUE(goTo) << b_->log();
    EXPECT_EQ(goTo->port, a_->gamePort());
    TestClient there(goTo->port);
    ASSERT_TRUE(there.handshakeExtended());
    there.sendIdentity("Bob");
    // The code itself is sent again on A, where a redirected opponent would present a ticket.
    there.send(MessageCodec::encoded(join));
    std::optional<WireMessage> result = there.expect(rfbJoinByCodeResult);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->int32At(8), static_cast<int>(RfbJoinByCodeResult::Joined));
    EXPECT_EQ(namesInNextList(there), (std::vector<std::string>{"Ann", "Bob"}));
    // Used: gone from Redis, and a code nobody made is wrong on any server.
    EXPECT_TRUE(eventually([&] { return redis_.command({"KEYS", "crib:friend:*"}).empty(); }));
    TestClient eve(b_->gamePort());
    ASSERT_TRUE(eve.handshakeExtended());
    eve.sendIdentity("Eve");
    eve.send(MessageCodec::encoded(join));
    result = eve.expect(rfbJoinByCodeResult);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->int32At(8), static_cast<int>(RfbJoinByCodeResult::Wrong));
}

TEST_F(Cluster, HealthSaysReadyWhileTheServerTakesPlayersAndAsksNoToken)
{
    // Sent without the X-Admin-Token header, which GameServerProcess::http would add.
    const std::string answer = httpAnswer(a_->httpPort(), "GET /health HTTP/1.0\r\n\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << answer;
    EXPECT_NE(answer.find("ready\n"), std::string::npos);
    EXPECT_NE(answer.find(" up\n"), std::string::npos) << "Redis reached";
    // Any other path still wants the token.
    EXPECT_NE(httpAnswer(a_->httpPort(), "GET /status HTTP/1.0\r\n\r\n").find("403"), std::string::npos);
    // Stopping: the lease goes at once, not when it runs out.
    EXPECT_EQ(a_->stop(), 0);
    // Checked once and at once: leases last 2 seconds, so a wait here would also pass if the lease
    // had merely run out.
    EXPECT_EQ(leases(), 1);
}

TEST(ClusterSettings, AServerOfAClusterNeedsAnAddressThatStaysTheSame)
{
    ChildProcess server;
    // Port 0 leaves the choice of port to the system, and no cluster_address is given, so other
    // servers could not be told where to send players. The test starts no Redis, as the settings
    // alone must end the server.
    server.write("serverconfig.conf", "max_wait_time_for_opponent=30\nserver_log_level=2\ngame_server_port=0\n"
                                      "http_listen_port=0\ncluster_redis=127.0.0.1:6390\n");
    ASSERT_TRUE(server.start(CRIB_SERVER_PROGRAM, {}));
    int status = -1;
    ASSERT_TRUE(eventually([&] {
        // exited() gives the status only once and -1 from then on, so it is kept outside the
        // lambda. A program that could not be run would show 127, not 2.
        status = server.exited();
        return status >= 0;
    }, 10000));
    EXPECT_EQ(status, 2);
    EXPECT_NE(server.output().find("cluster_redis needs a game_server_port other than 0, or a cluster_address"),
              std::string::npos);
}

} // namespace
