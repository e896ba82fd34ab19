#include "ServerFixture.h"

#include "model/HandIds.h"
#include "net/RfbMessages.h"
#include "util/Random.h"

#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>

namespace {

using LoopMends = ServerFixture;

// Ann and Bob, seated against each other.
void seatOpponents(TestClient& ann, TestClient& bob)
{
    ann.joinAs("Ann", rfbJoinModeOpponent);
    bob.joinAs("Bob", rfbJoinModeOpponent);
    ASSERT_TRUE(bob.expect(rfbClientList));
}

// Sent in one piece, each of these once left its sender deaf: the old reader stopped at 9999
// queued bytes while the connection stayed open. Now every one is handled and the sender is
// answered at once.
TEST_F(LoopMends, InputUpToTheLargestMessageIsHandledAndAnswered)
{
    std::string identity(10000, 'z');
    RfbMessages::writeHeader(identity.data(), rfbClientIdentity, sz_rfbClientIdentityHeader, 9992);
    std::string roomList(10000, 'r');
    RfbMessages::writeHeader(roomList.data(), rfbRequestRoomList, sz_rfbRequestRoomListHeader, 9988);
    std::string chats;
    for (int i = 0; i < 11; ++i) {
        RfbChatMsgClass line;
        line.text = std::string(999, static_cast<char>('a' + i));
        std::string msg(sz_rfbChatHeader + 1000, '\0');
        RfbMessages::writeChat(msg.data(), static_cast<int>(msg.size()), line);
        chats += msg;
    }
    struct Case {
        const char* what;
        const std::string& bytes;
        bool seatedFirst;
    };
    const Case cases[] = {
        {"identity with a 9992-byte payload", identity, false},
        {"room-list request with a 9988-byte payload", roomList, false},
        {"11 chat lines of 1000 bytes", chats, true},
    };
    for (const Case& c : cases) {
        TestClient client(port_);
        if (c.seatedFirst) {
            client.joinAs("Talker", rfbJoinModeComputer);
        } else {
            ASSERT_TRUE(client.handshake()) << c.what;
        }
        client.send(c.bytes);
        client.sendRoomListRequest();
        EXPECT_TRUE(client.expect(rfbRoomList, 2000)) << c.what;
        client.sendPing();
        client.sendRoomListRequest();
        EXPECT_TRUE(client.expect(rfbRoomList, 2000)) << c.what << ": still heard";
    }
}

// More than the server reads ahead, sent in one go and then nothing: the server reads on as it
// handles it, to the last message, without waiting for the client to send again.
TEST_F(LoopMends, AFloodSentInOneGoIsReadToItsEnd)
{
    TestClient client(port_);
    client.joinAs("Flood", rfbJoinModeNoSeat);
    std::string flood;
    char ping[sz_rfbPingMsg];
    RfbMessages::writePing(ping);
    for (int i = 0; i < 6000; ++i) {
        flood.append(ping, sizeof ping);
    }
    char roomList[sz_rfbRequestRoomListHeader];
    RfbMessages::writeRequestRoomList(roomList);
    flood.append(roomList, sizeof roomList);
    server_->withLobby([&](Lobby&) {
        // All of it waits in the socket before the server reads any.
        client.send(flood);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    EXPECT_TRUE(client.expect(rfbRoomList, 5000));
}

// A message the server cannot frame closes its sender at once, with an error line; it is never
// left open and unheard. The others play on.
TEST_F(LoopMends, InputBreakingALimitClosesItsSenderAtOnce)
{
    TestClient player(port_);
    player.joinAs("Player", rfbJoinModeComputer);
    struct Case {
        const char* what;
        std::string bytes;
        const char* line;
    };
    std::string tooLong(16, '\0');
    RfbMessages::writeHeader(tooLong.data(), rfbChat, sz_rfbChatHeader, rfbMaxMessageSize - sz_rfbChatHeader + 1);
    std::string negative(8, '\0');
    RfbMessages::writeHeader(negative.data(), rfbClientIdentity, sz_rfbClientIdentityHeader, -5);
    const Case cases[] = {
        {"a payload one byte over the largest message", tooLong, "Bad payload length from client "},
        {"a negative payload length", negative, "Bad payload length from client "},
        {"a type only the server sends", std::string(1, static_cast<char>(rfbGameState)),
         "SocketClient::readThreadLooop::got default message\n"},
        {"an unassigned type", std::string(1, static_cast<char>(20)), "SocketClient::readThreadLooop::got default message\n"},
    };
    ServerLog::setLogLevel(LOGLEVEL_ERROR);
    // Each from an address of its own: lines about one address's connections share one allowance.
    int host = 10;
    for (const Case& c : cases) {
        const std::string source = "127.0.0." + std::to_string(host++);
        TestClient rogue(port_, 0, source.c_str());
        rogue.joinAs("Rogue", rfbJoinModeComputer);
        testing::internal::CaptureStderr();
        rogue.send(c.bytes);
        const bool closed = rogue.closedByServer(1000);
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(closed) << c.what;
        EXPECT_NE(out.find(c.line), std::string::npos) << c.what << ": " << out;
    }
    ServerLog::setLogLevel(0);
    player.sendChat("still playing");
    std::optional<WireMessage> echo = player.expect(rfbChat);
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->chat().text, "still playing");
}

// The chat lines a client receives until the server has been quiet for half a second.
std::vector<std::string> chatsHeard(TestClient& client)
{
    std::vector<std::string> texts;
    while (std::optional<WireMessage> m = client.expect(rfbChat, 500)) {
        texts.push_back(m->chat().text);
    }
    return texts;
}

// Ten lines in ten seconds per sender; the rest are dropped with one notable line per window.
TEST_F(LoopMends, ChatIsLimitedPerSender)
{
    TestClient a(port_);
    TestClient b(port_);
    seatOpponents(a, b);
    ServerLog::setLogLevel(LOGLEVEL_INFO);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 15; ++i) {
        a.sendChat("line " + std::to_string(i));
    }
    const std::vector<std::string> heard = chatsHeard(b);
    chatsHeard(a);
    // Bob's lines have an allowance of their own.
    b.sendChat("from Bob");
    const std::vector<std::string> annHears = chatsHeard(a);
    chatsHeard(b);
    Clock::advance(GameServer::kChatWindowSeconds);
    a.sendChat("next window");
    const std::vector<std::string> later = chatsHeard(b);
    const std::string out = testing::internal::GetCapturedStderr();
    ServerLog::setLogLevel(0);

    ASSERT_EQ(heard.size(), static_cast<std::size_t>(GameServer::kChatLinesPerWindow));
    EXPECT_EQ(heard.front(), "line 0");
    EXPECT_EQ(heard.back(), "line 9");
    EXPECT_EQ(annHears, std::vector<std::string>{"from Bob"});
    EXPECT_EQ(later, std::vector<std::string>{"next window"});
    const std::string line = "Chat lines dropped: sender over its limit\n";
    const std::size_t first = out.find(line);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(out.find(line, first + 1), std::string::npos) << "once a window";
}

// A player who reads slowly is not flooded off the table: the chat lines their link cannot take
// are dropped for them, while game states still reach them and they keep their seat.
TEST_F(LoopMends, ABackedUpPlayerLosesChatNotTheirSeat)
{
    TestClient a(port_);
    const int idA = a.joinAs("Ann", rfbJoinModeOpponent);
    ASSERT_TRUE(a.expect(rfbClientList));
    // Bob is on a slow link: a small receive buffer, and a few messages read a round while Ann
    // sends ten lines of a thousand bytes.
    TestClient b(port_, 4096);
    b.joinAs("Bob", rfbJoinModeOpponent);
    ASSERT_TRUE(b.expect(rfbClientList));
    const std::string text(990, 'f');
    const int rounds = 40;
    int chats = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < GameServer::kChatLinesPerWindow; ++i) {
            a.sendChat(text);
        }
        for (int i = 0; i < GameServer::kChatLinesPerWindow; ++i) {
            ASSERT_TRUE(a.expect(rfbChat)) << round;
        }
        a.sendPing();
        b.sendPing();
        for (int i = 0; i < 4; ++i) {
            std::optional<WireMessage> m = b.nextAny(50);
            chats += m && m->type == rfbChat ? 1 : 0;
        }
        Clock::advance(GameServer::kChatWindowSeconds);
    }
    // Game states keep coming: an OK is answered with the state, to both.
    a.sendOk();
    std::optional<RFBGameStateClass> annSees = a.latestState();
    ASSERT_TRUE(annSees);

    std::optional<RFBGameStateClass> last;
    while (std::optional<WireMessage> m = b.next(1000)) {
        chats += m->type == rfbChat ? 1 : 0;
        if (m->type == rfbGameState) {
            last = m->gameState();
        }
    }
    EXPECT_LT(chats, rounds * GameServer::kChatLinesPerWindow) << "some chat was dropped for Bob";
    ASSERT_TRUE(last) << chats << " " << server_->getServerStatus();
    EXPECT_EQ(last->getGameStage(), annSees->getGameStage()) << "Bob saw the latest state";
    EXPECT_EQ(last->getHandByID(idA)->getNumCards(), annSees->getHandByID(idA)->getNumCards());
    EXPECT_NE(server_->getServerStatus().find("Clients seated: 2\n"), std::string::npos);
}

// Connections wait in the listen queue while the core is busy: the backlog is the system's
// largest, not the five that lost connections in a burst.
TEST_F(LoopMends, ABurstOfConnectionsWaitsInTheListenQueue)
{
    constexpr int kBurst = 100;
    std::vector<int> fds;
    server_->withLobby([&](Lobby&) {
        // Holding the server lock stops the loop at its first accepted connection.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port_));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < kBurst; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            fds.push_back(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int established = 0;
        for (int fd : fds) {
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t len = sizeof error;
            if (::poll(&p, 1, 0) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0) {
                ++established;
            }
        }
        EXPECT_GE(established, kBurst - 2);
    });
    for (int fd : fds) {
        ::close(fd);
    }
}

// A connection that ends frees its slot as soon as the server sees the end, not at a later ping.
TEST_F(LoopMends, AClosedConnectionsSlotIsFreeAtOnce)
{
    server_->stopServer();
    ServerConfig::getInst().m_maxConnections = 2;
    start();
    TestClient a(port_);
    a.joinAs("a", rfbJoinModeComputer);
    TestClient b(port_);
    b.joinAs("b", rfbJoinModeNoSeat);
    a.close();
    // The clock stands still: no ping pass is needed to notice.
    EXPECT_TRUE(eventually([this] { return server_->getServerStatus().find("Clients connected: 1\n") == 0; }));
    TestClient c(port_);
    EXPECT_GT(c.joinAs("c", rfbJoinModeNoSeat), 0);
}

// However a client misbehaves (half-closed, never reading, random bytes), the server stays up and
// a game between two others goes on.
TEST_F(LoopMends, MisbehavingClientsLeaveOthersPlaying)
{
    TestClient a(port_);
    TestClient b(port_);
    seatOpponents(a, b);

    TestClient halfClosed(port_);
    halfClosed.joinAs("Half", rfbJoinModeComputer);
    ::shutdown(halfClosed.fd(), SHUT_WR);
    EXPECT_TRUE(halfClosed.closedByServer());

    TestClient deaf(port_, 4096);
    deaf.joinAs("Deaf", rfbJoinModeComputer);

    Random::seed(5);
    for (int round = 0; round < 20; ++round) {
        TestClient noise(port_);
        ASSERT_TRUE(noise.handshake());
        std::string bytes(static_cast<std::size_t>(1 + Random::below(3000)), '\0');
        for (char& ch : bytes) {
            ch = static_cast<char>(Random::below(256));
        }
        noise.send(bytes);
        noise.close();
    }

    for (int i = 0; i < 5; ++i) {
        a.sendChat("go on " + std::to_string(i));
        std::optional<WireMessage> m = b.expect(rfbChat);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->chat().text, "go on " + std::to_string(i));
    }
    b.sendRoomListRequest();
    EXPECT_TRUE(b.expect(rfbRoomList));
}

} // namespace
