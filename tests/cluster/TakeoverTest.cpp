#include "ClusterProcesses.h"

#include "net/MessageCodec.h"

namespace {

RfbSeatToken tokenOf(const WireMessage& m)
{
    RfbSeatToken token{};
    std::memcpy(token.data(), m.bytes.data() + 8, token.size());
    return token;
}

// A person on the extension who asks for an opponent; their seat token.
RfbSeatToken seatFor(TestClient& client, const std::string& name)
{
    EXPECT_TRUE(client.handshakeExtended());
    client.sendIdentity(name);
    client.sendRoomListRequest();
    client.sendJoin(rfbJoinModeOpponent);
    std::optional<WireMessage> token = client.expect(rfbSeatToken);
    EXPECT_TRUE(token);
    return token ? tokenOf(*token) : RfbSeatToken{};
}

// Handshake, identity and the reclaim, as the app sends them after a reconnect.
void reclaim(TestClient& client, const std::string& name, const RfbSeatToken& token)
{
    ASSERT_TRUE(client.handshakeExtended());
    client.sendIdentity(name);
    client.sendReclaim(token);
}

int count(const std::string& members)
{
    return static_cast<int>(std::count(members.begin(), members.end(), ' '));
}

// Both people of the room come back at once: each to another server, or both to the same one.
class ClusterTakeover : public ::testing::TestWithParam<bool> {};

TEST_P(ClusterTakeover, TheRoomsOfAServerThatDiedGoToExactlyOneOfTheServersItsPlayersComeBackTo)
{
    const bool sameServer = GetParam();
    RedisProcess redis;
    ASSERT_TRUE(redis.start());
    GameServerProcess a(redis.address());
    GameServerProcess b(redis.address());
    GameServerProcess c(redis.address());
    ASSERT_TRUE(a.start() && b.start() && c.start()) << a.log() << b.log() << c.log();

    TestClient ann(a.gamePort());
    const RfbSeatToken annToken = seatFor(ann, "Ann");
    TestClient bob(a.gamePort());
    const RfbSeatToken bobToken = seatFor(bob, "Bob");
    ASSERT_TRUE(bob.expect(rfbGameState));
    std::optional<RFBGameStateClass> before = ann.latestState();
    ASSERT_TRUE(before);
    // The room and both its seats are in Redis under A.
    const std::string roomsOfA = "crib:rooms:" + a.address();
    ASSERT_TRUE(eventually([&] { return count(redis.command({"SMEMBERS", roomsOfA})) == 1; }, 5000)) << a.log();
    ASSERT_TRUE(eventually([&] { return count(redis.command({"KEYS", "crib:seat:*"})) == 2; }, 5000));

    a.stop(SIGKILL);
    ann.close();
    bob.close();
    ASSERT_TRUE(eventually([&] { return redis.command({"GET", "crib:lease:" + a.address()}) == "(nil)"; }, 6000));

    // Both come back at once, each to another server: one takes the room over, the other is sent
    // to it.
    TestClient annOnB(b.gamePort());
    TestClient bobOnC(sameServer ? b.gamePort() : c.gamePort());
    reclaim(annOnB, "Ann", annToken);
    reclaim(bobOnC, "Bob", bobToken);
    // Each is given the seat back where they came, or sent to the server that took the room over.
    std::vector<std::unique_ptr<TestClient>> followed;
    std::vector<int> takers;
    const auto answerOf = [&](TestClient& client, const std::string& name, const RfbSeatToken& token, int port) {
        std::optional<WireMessage> m;
        do {
            m = client.next(5000);
        } while (m && m->type != rfbReclaimResult && m->type != rfbGoToServer);
        if (!m || m->type == rfbReclaimResult) {
            takers.push_back(port);
            return m ? m->int32At(8) : -1;
        }
        const std::optional<RfbMessage> goTo = MessageCodec::decode(std::span<const char>(m->bytes.data(), m->bytes.size()));
        const int there = goTo ? std::get<RfbGoToServerMsg>(*goTo).port : -1;
        followed.push_back(std::make_unique<TestClient>(there));
        reclaim(*followed.back(), name, token);
        std::optional<WireMessage> answer = followed.back()->expect(rfbReclaimResult, 5000);
        return answer ? answer->int32At(8) : -1;
    };
    EXPECT_EQ(answerOf(annOnB, "Ann", annToken, b.gamePort()), static_cast<int>(RfbReclaimResult::GivenBack)) << b.log();
    EXPECT_EQ(answerOf(bobOnC, "Bob", bobToken, sameServer ? b.gamePort() : c.gamePort()),
              static_cast<int>(RfbReclaimResult::GivenBack))
        << c.log();
    if (sameServer) {
        ASSERT_EQ(followed.size(), 0u) << "both given their seats back where they came";
        takers = {b.gamePort()};
    } else {
        ASSERT_EQ(takers.size(), 1u) << "one took the room over, the other was sent there";
        ASSERT_EQ(followed.size(), 1u);
    }
    GameServerProcess& taker = takers[0] == b.gamePort() ? b : c;
    GameServerProcess& other = takers[0] == b.gamePort() ? c : b;
    TestClient& takerClient = takers[0] == b.gamePort() ? annOnB : bobOnC;

    // One owner: the room is the taker's now, under a room id of its own, and A keeps none.
    EXPECT_EQ(count(redis.command({"SMEMBERS", roomsOfA})), 0);
    EXPECT_EQ(count(redis.command({"SMEMBERS", "crib:rooms:" + taker.address()})), 1);
    EXPECT_EQ(count(redis.command({"SMEMBERS", "crib:rooms:" + other.address()})), 0);
    EXPECT_NE(taker.log().find("taken over as room"), std::string::npos);
    EXPECT_EQ(other.log().find("taken over as room"), std::string::npos);

    // The game goes on where it stood.
    std::optional<RFBGameStateClass> after = takerClient.latestState();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->getGameStage(), before->getGameStage());
    EXPECT_EQ(after->hands.size(), before->hands.size());
}

INSTANTIATE_TEST_SUITE_P(ComingBack, ClusterTakeover, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ToOneServer" : "ToTwoServers"; });

} // namespace
