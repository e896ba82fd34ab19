#pragma once

#include "model/RFBGameStateClass.h"
#include "net/MessageFraming.h"
#include "net/MsgType.h"
#include "net/RFBClientListClass.h"
#include "net/RfbChatMsgClass.h"
#include "net/RfbExtensionMessages.h"
#include "net/RfbProtocol.h"
#include "util/WireBytes.h"
#include "model/DealShuffle.h"
#include "server/GameServer.h"
#include "server/Lobby.h"
#include "server/ServerConfig.h"
#include "util/Clock.h"
#include "util/Random.h"
#include "util/ServerLog.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// One message as it came off the wire.
struct WireMessage {
    int type = 0;
    std::string bytes;

    int int32At(int offset) const { return WireBytes::getInt32(bytes.data() + offset); }
    RFBGameStateClass gameState() const
    {
        RFBGameStateClass state;
        std::string copy = bytes;
        EXPECT_GT(state.parseFromBuff(copy.data(), static_cast<int>(copy.size())), 0);
        return state;
    }
    RFBClientListClass clientList() const
    {
        RFBClientListClass list;
        EXPECT_GT(list.parseFromBuff(bytes.data(), static_cast<int>(bytes.size())), 0);
        return list;
    }
    RfbChatMsgClass chat() const
    {
        RfbChatMsgClass line;
        EXPECT_GT(line.parseFromBuff(bytes.data(), static_cast<int>(bytes.size())), 0);
        return line;
    }
};

// Polls `condition` for up to `timeoutMs`.
template <typename F>
bool eventually(F condition, int timeoutMs = 3000)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// The room ids of a room-list reply, in order.
inline std::vector<int> roomIdsOf(const WireMessage& roomList)
{
    std::vector<int> ids;
    const int count = roomList.int32At(8);
    for (int i = 0; i < count; ++i) {
        ids.push_back(roomList.int32At(12 + i * sz_rfbRoomEntry));
    }
    return ids;
}

// A protocol client on a blocking loopback socket, written against the wire format alone.
class TestClient {
public:
    // A receive buffer size, when given, is set before connecting: a client on a slow link. A
    // source address of the loopback net (127.x.y.z), when given, is the one it connects from: a
    // client of another machine as far as the server can tell.
    explicit TestClient(int port, int receiveBuffer = 0, const char* source = nullptr)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0) {
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        }
        if (source != nullptr) {
            sockaddr_in from{};
            from.sin_family = AF_INET;
            ::inet_pton(AF_INET, source, &from.sin_addr);
            ::bind(m_fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~TestClient() { close(); }
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    void close()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    int fd() const { return m_fd; }
    bool connected() const { return m_connected; }

    // Reads the server's version text and answers with `version`; true when the server's text
    // was the expected one, its offer of the extension. Answering with the base text, as a client
    // of the base protocol does, declines it; answering with the extended text takes it.
    bool handshake(const std::string& version = RfbProtocol::versionMessage())
    {
        std::string got;
        if (!readBytes(sz_rfbProtocolVersionMsg, &got, 3000)) {
            return false;
        }
        send(version);
        m_extension = version == RfbProtocol::extendedVersionMessage();
        return got == RfbProtocol::extendedVersionMessage();
    }
    bool handshakeExtended() { return handshake(RfbProtocol::extendedVersionMessage()); }
    bool extension() const { return m_extension; }
    void sendReclaim(const RfbSeatToken& token)
    {
        char msg[sz_rfbReclaimSeatMsg];
        send(std::string(msg, static_cast<std::size_t>(RfbExtensionMessages::writeReclaimSeat(msg, token))));
    }
    void sendCutAtPlace(int place)
    {
        char msg[sz_rfbCutAtPlaceMsg];
        send(std::string(msg, static_cast<std::size_t>(RfbExtensionMessages::writeCutAtPlace(msg, place))));
    }
    void sendIdentity(const std::string& name)
    {
        std::string msg(48, '\0');
        msg[0] = static_cast<char>(rfbClientIdentity);
        WireBytes::putInt32(msg.data() + 4, sz_rfbClientID);
        WireBytes::putInt32(msg.data() + 8, 5);
        std::memcpy(msg.data() + 12, name.data(), std::min<std::size_t>(name.size(), 16));
        std::memcpy(msg.data() + 28, "fbid", 4);
        send(msg);
    }
    void sendRoomListRequest()
    {
        std::string msg(12, '\0');
        msg[0] = static_cast<char>(rfbRequestRoomList);
        send(msg);
    }
    void sendJoin(int mode, int roomId = 0)
    {
        std::string msg(16, '\0');
        msg[0] = static_cast<char>(rfbRequestJoinRoom);
        WireBytes::putInt32(msg.data() + 8, mode);
        WireBytes::putInt32(msg.data() + 12, roomId);
        send(msg);
    }
    void sendChat(const std::string& text, int word1 = 0, int word2 = 0)
    {
        RfbChatMsgClass chat;
        chat.word1 = word1;
        chat.word2 = word2;
        chat.text = text;
        std::string msg(text.size() + 17, '\0');
        chat.getInBuff(msg.data(), static_cast<int>(msg.size()));
        send(msg);
    }
    void sendPing() { sendSimple(rfbPing); }
    void sendOk() { sendSimple(rfbOk); }
    void sendMove(int cardId, int from, int to, bool faceUpPublic = true, bool faceUpOwner = true)
    {
        std::string msg(19, '\0');
        msg[0] = static_cast<char>(rfbCardMovedToHand);
        WireBytes::putInt32(msg.data() + 8, from);
        WireBytes::putInt32(msg.data() + 12, to);
        msg[16] = static_cast<char>(cardId);
        msg[17] = faceUpPublic ? 1 : 0;
        msg[18] = faceUpOwner ? 1 : 0;
        send(msg);
    }
    void send(const std::string& bytes) { ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // Handshake, identity, room list and join sent back to back, as the app does; then reads the
    // identity and room-list replies. Returns the id the server gave.
    int joinAs(const std::string& name, int mode, int roomId = 0)
    {
        EXPECT_TRUE(handshake());
        sendIdentity(name);
        sendRoomListRequest();
        sendJoin(mode, roomId);
        std::optional<WireMessage> id = expect(rfbClientIdentity);
        EXPECT_TRUE(expect(rfbRoomList).has_value());
        return id ? id->int32At(8) : -1;
    }

    // The next message other than a ping, or nothing after `timeoutMs` or at the end of stream.
    std::optional<WireMessage> next(int timeoutMs = 3000)
    {
        while (true) {
            std::optional<WireMessage> m = nextAny(timeoutMs);
            if (!m || m->type != rfbPing) {
                return m;
            }
        }
    }
    // Skips other messages until one of `type` arrives.
    std::optional<WireMessage> expect(int type, int timeoutMs = 3000)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            std::optional<WireMessage> m = nextAny(timeoutMs);
            if (!m) {
                return std::nullopt;
            }
            if (m->type == type) {
                return m;
            }
        }
        return std::nullopt;
    }
    std::optional<WireMessage> nextAny(int timeoutMs = 3000)
    {
        WireMessage m;
        std::string bytes;
        if (!readBytes(1, &bytes, timeoutMs)) {
            return std::nullopt;
        }
        int have = 1;
        while (true) {
            FrameStep step = MessageFraming::next(FrameReceiver::Client, bytes.data(), have, m_extension);
            if (step.action != FrameStep::ReadMore) {
                EXPECT_EQ(step.action, FrameStep::Complete);
                break;
            }
            std::string more;
            if (!readBytes(step.count, &more, timeoutMs)) {
                return std::nullopt;
            }
            bytes += more;
            have += step.count;
        }
        m.type = static_cast<unsigned char>(bytes[0]);
        m.bytes = bytes;
        return m;
    }
    // True when the server ends the connection within `timeoutMs`; whatever it still sends is
    // skipped.
    bool closedByServer(int timeoutMs = 3000)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        char buf[4096];
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            if (n <= 0) {
                return true;
            }
        }
        return false;
    }
    // Reads until the server has been quiet for `quietMs` and returns the last game state seen.
    std::optional<RFBGameStateClass> latestState(int quietMs = 300)
    {
        std::optional<RFBGameStateClass> last;
        while (std::optional<WireMessage> m = next(quietMs)) {
            if (m->type == rfbGameState) {
                last = m->gameState();
            }
        }
        return last;
    }
    // True when nothing but pings arrives within `timeoutMs`.
    bool silentFor(int timeoutMs) { return !next(timeoutMs).has_value(); }
    // Every byte the server sent on this connection so far, version text included.
    const std::string& received() const { return m_received; }

private:
    void sendSimple(int type)
    {
        std::string msg(8, '\0');
        msg[0] = static_cast<char>(type);
        send(msg);
    }
    bool readBytes(int n, std::string* out, int timeoutMs)
    {
        out->assign(static_cast<std::size_t>(n), '\0');
        int got = 0;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (got < n) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            ssize_t r = ::recv(m_fd, out->data() + got, static_cast<std::size_t>(n - got), 0);
            if (r <= 0) {
                return false;
            }
            m_received.append(out->data() + got, static_cast<std::size_t>(r));
            got += static_cast<int>(r);
        }
        return true;
    }

    int m_fd = -1;
    bool m_connected = false;
    bool m_extension = false;
    std::string m_received;
};

// A fresh server core on free loopback ports for every test, on the manual clock.
// The whole answer to the HTTP request text `raw` sent as it stands to `port`, read until the server
// ends the connection or 3 s pass.
inline std::string httpAnswer(int port, const std::string& raw)
{
    TestClient http(port);
    http.send(raw);
    std::string answer;
    char buf[4096];
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{http.fd(), POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) {
            continue;
        }
        const ssize_t n = ::recv(http.fd(), buf, sizeof buf, 0);
        if (n <= 0) {
            break;
        }
        answer.append(buf, static_cast<std::size_t>(n));
    }
    return answer;
}

class ServerFixture : public ::testing::Test {
public:
    static constexpr time_t kStart = 200000;

protected:
    void SetUp() override
    {
        Clock::setManual(kStart);
        Random::seed(11);
        server_ = GameServer::inst();
        savedConfig_.emplace(ServerConfig::getInst());
        ServerConfig& config = ServerConfig::getInst();
        config.m_gameServerPort = 0;
        config.m_httpListenPort = 0;
        config.m_httpListenAddress = "127.0.0.1";
        config.m_maxWaitTimeForOpponent = 30;
        config.m_maxConnections = 1024;
        config.m_adminToken.clear();
        ServerLog::setLogLevel(0);
        start();
    }
    void TearDown() override
    {
        server_->stopServer();
        // A test's own settings end with it.
        ServerConfig::getInst() = *savedConfig_;
        ServerLog::setLogLevel(0);
        Clock::useSystem();
    }
    void start(bool localOnly = true)
    {
        ServerStartResult started = server_->startServer(localOnly);
        ASSERT_TRUE(started.ok());
        // Deals drawn from the seeded generator, so a test's games are the same at every run.
        server_->withLobby([](Lobby& lobby) {
            lobby.useDealSeeds([] {
                DealShuffle::Seed seed{};
                for (unsigned char& byte : seed) {
                    byte = static_cast<unsigned char>(Random::below(256));
                }
                return seed;
            });
        });
        port_ = server_->gamePort();
        ASSERT_GT(port_, 0);
    }

    // Moves the clock on and waits until the read loop has made a whole pass with the new time.
    // A pass answers at most one message per connection, so the second of two room-list round
    // trips on `witness` is answered by a pass that began after the first answer, hence after
    // the clock moved.
    // Ann and Bob seated against each other, both their client lists read.
    void seatAnnAndBob(TestClient& a, TestClient& b)
    {
        a.joinAs("Ann", rfbJoinModeOpponent);
        b.joinAs("Bob", rfbJoinModeOpponent);
        ASSERT_TRUE(a.expect(rfbClientList));
        ASSERT_TRUE(a.expect(rfbClientList));
        ASSERT_TRUE(b.expect(rfbClientList));
    }

    static void advance(time_t seconds, TestClient& witness)
    {
        Clock::advance(seconds);
        for (int i = 0; i < 2; ++i) {
            witness.sendRoomListRequest();
            ASSERT_TRUE(witness.expect(rfbRoomList).has_value());
        }
    }

    // The server's descriptor for the connection whose other end is `client` (same process).
    static int serverSideFd(const TestClient& client)
    {
        sockaddr_in mine{};
        socklen_t len = sizeof mine;
        getsockname(client.fd(), reinterpret_cast<sockaddr*>(&mine), &len);
        for (int fd = 0; fd < 65536; ++fd) {
            sockaddr_in peer{};
            socklen_t peerLen = sizeof peer;
            if (fd != client.fd() && getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) == 0 &&
                peer.sin_port == mine.sin_port && peer.sin_addr.s_addr == mine.sin_addr.s_addr) {
                return fd;
            }
        }
        return -1;
    }

    GameServer* server_ = nullptr;
    int port_ = -1;
    std::optional<ServerConfig> savedConfig_;
};
