#include "ServerFixture.h"

#include "model/HandIds.h"
#include "net/SocketClient.h"
#include "server/AddressLimit.h"
#include "server/LogLines.h"

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>

namespace {

using ConnectionMends = ServerFixture;

int openDescriptors()
{
    int n = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (dirent* e = readdir(dir)) {
        n += e->d_name[0] != '.' ? 1 : 0;
    }
    closedir(dir);
    return n - 1;
}

bool statusStartsWithSockets(GameServer* server, int n)
{
    return server->getServerStatus().find("Clients connected: " + std::to_string(n) + "\n") == 0;
}

// Ten connections that never send their version text are open while two real clients connect,
// join and cut: none of them waits for the silent ones.
TEST_F(ConnectionMends, SilentHandshakesDelayNobody)
{
    // Every client here comes from one address; what is tried is the handshake, not that limit.
    ServerConfig::getInst().m_maxConnectionsPerAddress = 0;
    server_->useSettings(ServerConfig::getInst());
    std::vector<std::unique_ptr<TestClient>> silent;
    for (int i = 0; i < 10; ++i) {
        silent.push_back(std::make_unique<TestClient>(port_));
    }
    auto began = std::chrono::steady_clock::now();
    auto w = std::make_unique<TestClient>(port_);
    ASSERT_TRUE(w->handshake());
    TestClient a(port_);
    const int idA = a.joinAs("Ann", rfbJoinModeOpponent);
    TestClient b(port_);
    b.joinAs("Bob", rfbJoinModeOpponent);
    ASSERT_TRUE(b.expect(rfbClientList));
    const auto took = std::chrono::steady_clock::now() - began;
    // A handshake that waited for a silent one would take its three seconds.
    EXPECT_LT(took, std::chrono::milliseconds(2500));

    advance(3, *w);
    std::optional<RFBGameStateClass> cut = a.latestState();
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->getGameStage(), STAGE_CUT);
    a.sendMove(cut->getHandByID(HAND_TABLE)->cards[0].id, HAND_TABLE, idA);
    std::optional<RFBGameStateClass> after = a.latestState();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->getHandByID(idA)->getNumCards(), 1);
    EXPECT_TRUE(statusStartsWithSockets(server_, 3));
}

TEST_F(ConnectionMends, HandshakeFailuresAreClosedAndNeverAdmitted)
{
    GameServer::setHandshakeTimeLimit(std::chrono::milliseconds(150));
    TestClient wrong(port_);
    EXPECT_TRUE(wrong.handshake("RFB 003.007\n"));
    EXPECT_TRUE(wrong.closedByServer());
    TestClient silent(port_);
    EXPECT_TRUE(silent.closedByServer());
    TestClient half(port_);
    ASSERT_TRUE(half.handshake("RFB 003"));
    EXPECT_TRUE(half.closedByServer());
    GameServer::setHandshakeTimeLimit(std::chrono::milliseconds(3000));
    EXPECT_TRUE(statusStartsWithSockets(server_, 0));
}

// Every dropped connection gives back its descriptor and its records: after many connections of
// every kind have come and gone, the process holds as many descriptors as before.
TEST_F(ConnectionMends, DroppedConnectionsGiveBackDescriptorsAndRecords)
{
    GameServer::setHandshakeTimeLimit(std::chrono::milliseconds(60));
    auto w = std::make_unique<TestClient>(port_);
    ASSERT_TRUE(w->handshake());
    w->sendIdentity("witness");
    ASSERT_TRUE(w->expect(rfbClientIdentity));
    const int before = openDescriptors();
    for (int round = 0; round < 20; ++round) {
        TestClient player(port_);
        player.joinAs("p", round % 2 == 0 ? rfbJoinModeComputer : rfbJoinModeOpponent);
        TestClient wrong(port_);
        wrong.handshake("RFB 009.009\n");
        TestClient silent(port_);
        TestClient rogue(port_);
        rogue.joinAs("r", rfbJoinModeComputer);
        std::string oversized(16, '\0');
        oversized[0] = static_cast<char>(rfbChat);
        WireBytes::putInt32(oversized.data() + 4, 50000);
        rogue.send(oversized);
        EXPECT_TRUE(rogue.closedByServer());
    }
    // The core notices closed connections at its ping.
    advance(2, *w);
    advance(2, *w);
    EXPECT_TRUE(eventually([&] { return openDescriptors() <= before; }, 5000)) << openDescriptors() << " > " << before;
    EXPECT_TRUE(eventually([&] { return statusStartsWithSockets(server_, 1); }));
    EXPECT_NE(server_->getServerStatus().find("Rooms: 0\n"), std::string::npos);
    GameServer::setHandshakeTimeLimit(std::chrono::milliseconds(3000));
}

TEST_F(ConnectionMends, ConnectionsBeyondTheCapAreRefusedAndClosed)
{
    server_->stopServer();
    ServerConfig::getInst().m_maxConnections = 2;
    ServerLog::setLogLevel(LOGLEVEL_INFO);
    start();
    testing::internal::CaptureStderr();
    TestClient a(port_);
    a.joinAs("a", rfbJoinModeNoSeat);
    TestClient b(port_);
    b.joinAs("b", rfbJoinModeNoSeat);
    TestClient refused(port_);
    // Told why, in words a client of the base protocol shows: its version text, then a chat line.
    EXPECT_FALSE(refused.handshake());
    std::optional<WireMessage> why = refused.expect(rfbChat);
    ASSERT_TRUE(why);
    EXPECT_EQ(why->chat().text, LogLines::kToldServerFull);
    EXPECT_TRUE(refused.closedByServer());
    a.close();
    // Room again once the core has let go of a closed connection.
    Clock::advance(2);
    EXPECT_TRUE(eventually([&] { return statusStartsWithSockets(server_, 1); }));
    TestClient c(port_);
    c.joinAs("c", rfbJoinModeNoSeat);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Connection refused: max_connections reached\n"), std::string::npos);
}

TEST_F(ConnectionMends, GamePortListensOnLoopbackOnlyWhenAsked)
{
    auto boundAddress = [this] {
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        getsockname(server_->listenDescriptor(), reinterpret_cast<sockaddr*>(&addr), &len);
        return ntohl(addr.sin_addr.s_addr);
    };
    EXPECT_EQ(boundAddress(), INADDR_LOOPBACK);
    server_->stopServer();
    start(false);
    EXPECT_EQ(boundAddress(), INADDR_ANY);
}

TEST_F(ConnectionMends, BindFailureIsReportedNotFatal)
{
    const int taken = port_;
    TestClient keep(port_);
    ASSERT_TRUE(keep.handshake());
    // A second core's game port is the running one's: the bind fails.
    server_->stopServer();
    SocketClient blocker;
    blocker.Create();
    ASSERT_TRUE(blocker.Bind(0, true));
    ASSERT_TRUE(blocker.Listen());
    ServerConfig::getInst().m_gameServerPort = blocker.localPort();
    ServerLog::setLogLevel(LOGLEVEL_ERROR);
    testing::internal::CaptureStderr();
    ServerStartResult result = server_->startServer(true);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(result.gamePortBound);
    EXPECT_TRUE(result.httpStarted);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(out.find("error while Bind()\n"), std::string::npos);
    EXPECT_NE(taken, -1);
    ServerConfig::getInst().m_gameServerPort = 0;
}

// Out of descriptors, accept fails; the core logs it, pauses and goes on accepting once
// descriptors are free again.
TEST_F(ConnectionMends, AcceptRidesOutDescriptorExhaustion)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizer runtimes open descriptors of their own to check memory and would misreport.
    GTEST_SKIP() << "needs a process without sanitizers";
#endif
    ServerLog::setLogLevel(LOGLEVEL_ERROR);
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    // Connections of earlier tests finish closing first, so no descriptor frees up below.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The client's socket exists before the limit drops; connecting needs no new descriptor. It
    // took the lowest free number, so with the limit just above it no descriptor is left.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    testing::internal::CaptureStderr();
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(fd + 1);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    setrlimit(RLIMIT_NOFILE, &saved);
    char version[12];
    pollfd p{fd, POLLIN, 0};
    const bool answered = ::poll(&p, 1, 3000) == 1 && ::recv(fd, version, sizeof version, MSG_WAITALL) == 12;
    const std::string out = testing::internal::GetCapturedStderr();
    ::close(fd);
    EXPECT_TRUE(answered);
    EXPECT_NE(out.find("ERROR on accept, retrying: Too many open files\n"), std::string::npos);
}

// Nothing a client sends in the wrong order or the wrong state harms the server or another room.
TEST_F(ConnectionMends, BadInputLeavesOtherRoomsAlone)
{
    TestClient a(port_);
    const int idA = a.joinAs("Ann", rfbJoinModeOpponent);
    TestClient b(port_);
    b.joinAs("Bob", rfbJoinModeOpponent);
    std::optional<RFBGameStateClass> before = a.latestState();
    ASSERT_TRUE(before);

    TestClient rogue(port_);
    ASSERT_TRUE(rogue.handshake());
    // Before any identity: a move, an OK, a chat and a join are read and ignored.
    rogue.sendMove(1, HAND_DECK, idA);
    rogue.sendOk();
    rogue.sendChat("early");
    rogue.sendJoin(rfbJoinModeComputer);
    rogue.sendIdentity("Rogue");
    ASSERT_TRUE(rogue.expect(rfbClientIdentity));
    // Identified but seated nowhere.
    rogue.sendMove(2, idA, HAND_TABLE);
    rogue.sendOk();
    // A second identity replaces the first.
    rogue.sendIdentity("Rogue2");
    std::optional<WireMessage> second = rogue.expect(rfbClientIdentity);
    ASSERT_TRUE(second);
    EXPECT_EQ(std::string(second->bytes.data() + 12), "Rogue2");
    // Seated twice: it leaves its first room for the second.
    rogue.sendJoin(rfbJoinModeComputer);
    rogue.sendJoin(rfbJoinModeComputer);
    // Moves of other seats' cards, unknown cards and hands, in a room of its own.
    rogue.sendMove(200, -77, 12345);
    rogue.sendMove(1, idA, HAND_CRIB);
    // A flood: the read loop takes one message of a connection per pass, so it slows only itself.
    for (int i = 0; i < 40; ++i) {
        rogue.sendOk();
    }
    rogue.sendRoomListRequest();
    std::optional<WireMessage> rooms = rogue.expect(rfbRoomList, 5000);
    ASSERT_TRUE(rooms);
    EXPECT_EQ(roomIdsOf(*rooms), (std::vector<int>{1, 3}));
    // Half a message, then gone.
    rogue.send(std::string(1, static_cast<char>(rfbCardMovedToHand)) + "abc");
    rogue.close();

    std::optional<RFBGameStateClass> after = a.latestState();
    if (after) {
        EXPECT_EQ(after->getHandByID(idA)->cards, before->getHandByID(idA)->cards);
    }
    a.sendChat("fine");
    std::optional<WireMessage> m = b.expect(rfbChat);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->chat().text, "fine");
    // The rogue's close is noticed at once: only the two players keep a seat.
    EXPECT_TRUE(eventually(
        [this] { return server_->getServerStatus().find("Clients seated: 2\n") != std::string::npos; }));
}

// An identity whose record is shorter than its 40 bytes is a broken message: the sender is closed
// before it is identified, and nothing of it reaches another client.
TEST_F(ConnectionMends, ShortIdentityRecordClosesTheSenderUnidentified)
{
    TestClient a(port_);
    a.joinAs("Ann", rfbJoinModeComputer);
    for (int length : {0, 3, sz_rfbClientID - 1}) {
        TestClient rogue(port_);
        ASSERT_TRUE(rogue.handshake());
        std::string msg(sz_rfbClientIdentityHeader + length, 'z');
        msg[0] = static_cast<char>(rfbClientIdentity);
        WireBytes::putInt32(msg.data() + rfbPayloadLengthOffset, length);
        rogue.send(msg);
        EXPECT_TRUE(rogue.closedByServer()) << length;
        EXPECT_FALSE(rogue.next(100).has_value()) << length;
        EXPECT_TRUE(eventually([this] { return statusStartsWithSockets(server_, 1); })) << length;
    }
    EXPECT_NE(server_->getServerStatus().find("Clients identified: 1\n"), std::string::npos);
    a.sendChat("still here");
    std::optional<WireMessage> m = a.expect(rfbChat);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->chat().text, "still here");
}

TEST_F(ConnectionMends, OneAddressHoldsAtMostItsShareAndIsToldWhy)
{
    ServerConfig::getInst().m_maxConnectionsPerAddress = 2;
    server_->useSettings(ServerConfig::getInst());
    ServerLog::setLogLevel(LOGLEVEL_INFO);
    testing::internal::CaptureStderr();
    TestClient a(port_);
    a.joinAs("a", rfbJoinModeNoSeat);
    TestClient b(port_);
    b.joinAs("b", rfbJoinModeNoSeat);
    const auto refusedWithWhy = [this](const char* source) {
        TestClient refused(port_, 0, source);
        refused.handshake();
        std::optional<WireMessage> why = refused.expect(rfbChat);
        return why && why->chat().text == LogLines::kToldTooManyFromAddress && refused.closedByServer();
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(refusedWithWhy(nullptr)) << i;
    }
    // Another address is let in, up to its own share.
    TestClient other(port_, 0, "127.0.0.2");
    other.joinAs("other", rfbJoinModeNoSeat);
    TestClient other2(port_, 0, "127.0.0.2");
    other2.joinAs("other2", rfbJoinModeNoSeat);
    EXPECT_TRUE(refusedWithWhy("127.0.0.2"));
    // A minute on, one more line counts the refusals since the last; everybody pings meanwhile.
    // Steps of a third of it, so a ping handled one step late is still well within the silence limit.
    for (int third = 0; third < 3; ++third) {
        for (TestClient* c : {&a, &b, &other, &other2}) {
            c->sendPing();
        }
        advance(AddressLimit::kLogInterval / 3, a);
    }
    EXPECT_TRUE(refusedWithWhy(nullptr));
    // A place given back is free again.
    a.close();
    EXPECT_TRUE(eventually([&] { return server_->openConnections() == 3; }));
    TestClient c(port_);
    c.joinAs("c", rfbJoinModeNoSeat);
    const std::string out = testing::internal::GetCapturedStderr();
    const std::string line = "Connection refused: max_connections_per_address reached for ";
    EXPECT_NE(out.find(line + "127.0.0.1\n"), std::string::npos) << out;
    EXPECT_NE(out.find(line + "127.0.0.2\n"), std::string::npos) << out;
    EXPECT_NE(out.find(line + "127.0.0.1 (5 refused since the last line)\n"), std::string::npos) << out;
    std::size_t lines = 0;
    for (std::size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 3u) << out;
}

} // namespace
