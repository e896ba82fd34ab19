#include "OnlineFixture.h"

#include <functional>
#include <sys/socket.h>

namespace {

// Ann floods the table with messages each of which the server answers to the whole room, while
// Bob reads nothing at all: the server holds only the latest game state for him, so he keeps his
// seat, and Ann, over her allowance, is the one closed, with an error line.
class Flood : public MixedTable {
protected:
    void SetUp() override
    {
        MixedTable::SetUp();
        roomId = roomOf(bob->id);
        ASSERT_NE(roomId, 0);
        ASSERT_EQ(roomOf(ann->id), roomId);
        // Bob's link takes little: the server's side of it holds only a few kilobytes.
        const int small = 4096;
        ASSERT_EQ(::setsockopt(serverSideFd(bob->client), SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    }

    // Bob, who read nothing during the flood, reads everything now and is still at the table.
    void expectBobSeated()
    {
        EXPECT_TRUE(bob->client.latestState(500).has_value());
        bob->sync();
        EXPECT_EQ(roomOf(bob->id), roomId) << "Bob keeps his seat";
        EXPECT_TRUE(withRoom(roomId, [&](GameRoom& r) {
            return std::find(r.m_players.begin(), r.m_players.end(), bob->id) != r.m_players.end();
        }));
    }

    int roomId = 0;
};

TEST_F(Flood, ASlowReaderKeepsTheSeatAndTheFlooderIsClosed)
{
    struct Case {
        const char* what;
        std::function<void(TestClient&)> one;
    };
    const Case cases[] = {
        {"OK", [](TestClient& c) { c.sendOk(); }},
        {"refused move", [](TestClient& c) { c.sendMove(1, HAND_DECK, HAND_TABLE); }},
        {"cut at a place out of range", [](TestClient& c) { c.sendCutAtPlace(-1); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TearDown();
        SetUp();
        ServerLog::setLogLevel(LOGLEVEL_ERROR);
        testing::internal::CaptureStderr();
        // Far more than Bob's link and queue could hold as whole states.
        for (int i = 0; i < 400; ++i) {
            k.one(ann->client);
        }
        EXPECT_TRUE(ann->client.closedByServer(5000)) << "the flooder is closed";
        const std::string out = testing::internal::GetCapturedStderr();
        ServerLog::setLogLevel(0);
        EXPECT_NE(out.find("Client " + std::to_string(ann->id) + " sent more than " +
                           std::to_string(Lobby::kRoomAnswersPerWindow) + " moves, OKs or reclaims in 10 s: closing it"),
                  std::string::npos)
            << out;
        expectBobSeated();
    }
}

// Under the allowance nobody is closed, and a new window gives a new allowance.
TEST_F(Flood, AnAllowanceIsPerWindow)
{
    for (int window = 0; window < 3; ++window) {
        for (int i = 0; i < Lobby::kRoomAnswersPerWindow; ++i) {
            ann->client.sendOk();
        }
        ann->sync();
        witness->sendPing();
        advance(Lobby::kRoomAnswerWindowSeconds, *witness);
    }
    EXPECT_FALSE(ann->client.closedByServer(200));
    EXPECT_EQ(roomOf(ann->id), roomId);
    expectBobSeated();
}

// Dropping and taking the seat back, over and over, tells the table each time: after the
// allowance of give-backs the reclaiming connection is closed, its seat stays held, and Bob, who
// read nothing meanwhile, keeps his seat.
TEST_F(Flood, ReclaimCyclingClosesTheCyclerAndSparesTheOpponent)
{
    ASSERT_TRUE(ann->token.has_value());
    RfbSeatToken token = *ann->token;
    std::unique_ptr<Player> current = std::move(ann);
    int givenBack = 0;
    bool closed = false;
    for (int cycle = 0; cycle < GameRoom::kReturnsPerWindow + 2 && !closed; ++cycle) {
        const int heldId = current->id;
        current->client.close();
        ASSERT_TRUE(eventually([&] { return withRoom(roomId, [&](GameRoom& r) { return r.isSeatHeld(heldId); }); }));
        current = std::make_unique<Player>(port_, "Ann", true);
        ASSERT_TRUE(current->client.handshakeExtended());
        current->client.sendIdentity("Ann");
        current->client.sendReclaim(token);
        std::optional<WireMessage> identity = current->client.expect(rfbClientIdentity, 2000);
        ASSERT_TRUE(identity);
        current->take(*identity);
        std::optional<WireMessage> answer = current->client.expect(rfbReclaimResult, 2000);
        if (!answer) {
            closed = current->client.closedByServer(2000);
            break;
        }
        current->take(*answer);
        ASSERT_EQ(current->reclaim, RfbReclaimResult::GivenBack);
        current->sync();
        ASSERT_TRUE(current->token.has_value());
        token = *current->token;
        ++givenBack;
    }
    EXPECT_EQ(givenBack, GameRoom::kReturnsPerWindow);
    EXPECT_TRUE(closed) << "the next try is closed";
    expectBobSeated();
    // The seat is still held for its person, who may have it back once the window has passed.
    // Bob pings meanwhile, as anybody at the table does.
    for (time_t passed = 0; passed < GameRoom::kReturnWindowSeconds; passed += 20) {
        witness->sendPing();
        advance(20, *witness);
        bob->sync();
    }
    Player back(port_, "Ann", true);
    ASSERT_TRUE(back.client.handshakeExtended());
    back.client.sendIdentity("Ann");
    back.client.sendReclaim(token);
    back.sync();
    EXPECT_EQ(back.reclaim, RfbReclaimResult::GivenBack);
}

} // namespace
