// Clients on byte streams are served as TCP clients are, by the running server and by the
// caller-pumped one; and a member whose output will take no more is closed without costing the
// rest of its room a message.
#include "ServerFixture.h"

#include "net/MessageCodec.h"
#include "net/MemoryPipe.h"
#include "server/StreamServer.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

// The client end of a stream, read message by message.
class StreamPeer {
public:
    explicit StreamPeer(std::shared_ptr<ByteStream> stream) : m_stream(std::move(stream)) {}

    void send(const RfbMessage& message) { write(MessageCodec::encoded(message)); }
    void write(const std::string& bytes) { m_stream->write(bytes.data(), bytes.size()); }
    // Reads what has arrived; false once the server ended the stream.
    bool read()
    {
        char buffer[4096];
        std::size_t got = 0;
        IoResult result;
        while ((result = m_stream->read(buffer, sizeof buffer, got)) == IoResult::Done) {
            m_bytes.append(buffer, got);
        }
        return result != IoResult::Disconnected;
    }
    // Every whole message read so far, the version text left out; taken off.
    std::vector<RfbMessage> take()
    {
        if (!m_versionSeen && m_bytes.size() >= static_cast<std::size_t>(sz_rfbProtocolVersionMsg)) {
            version = m_bytes.substr(0, sz_rfbProtocolVersionMsg);
            m_bytes.erase(0, sz_rfbProtocolVersionMsg);
            m_versionSeen = true;
        }
        std::vector<RfbMessage> messages;
        while (m_versionSeen && !m_bytes.empty()) {
            const MessageCodec::Decoded d = MessageCodec::decodeFirst(
                FrameReceiver::Client, std::span<const char>(m_bytes.data(), m_bytes.size()), m_extension);
            if (d.cut.kind != FrameCut::Message) {
                break;
            }
            if (d.message && !std::holds_alternative<RfbPingMsg>(*d.message)) {
                messages.push_back(*d.message);
            }
            m_bytes.erase(0, static_cast<std::size_t>(d.cut.length));
        }
        return messages;
    }
    // The base protocol's greeting, identity, room list request and join, back to back.
    void hello(const std::string& name, int mode)
    {
        write(RfbProtocol::versionMessage());
        RfbClientIdentityMsg identity;
        std::snprintf(identity.client.name, sizeof identity.client.name, "%s", name.c_str());
        RfbRequestJoinRoomMsg join;
        join.mode = mode;
        send(identity);
        send(RfbRequestRoomListMsg{});
        send(join);
    }

    std::string version;

private:
    std::shared_ptr<ByteStream> m_stream;
    std::string m_bytes;
    bool m_versionSeen = false;
    bool m_extension = false;
};

template <typename T>
int countOf(const std::vector<RfbMessage>& messages)
{
    int n = 0;
    for (const RfbMessage& m : messages) {
        n += std::holds_alternative<T>(m) ? 1 : 0;
    }
    return n;
}

using StreamClients = ServerFixture;

TEST_F(StreamClients, AClientOnTheInMemoryPairIsServedLikeOneOnTcp)
{
    StreamPeer app(server_->connectLocal());
    app.hello("App", rfbJoinModeComputer);
    std::vector<RfbMessage> got;
    ASSERT_TRUE(eventually([&] {
        app.read();
        for (RfbMessage& m : app.take()) {
            got.push_back(std::move(m));
        }
        return countOf<RfbClientListMsg>(got) == 1;
    }));
    EXPECT_EQ(app.version, RfbProtocol::extendedVersionMessage());
    ASSERT_GE(got.size(), 4u);
    // Answered in the order asked, as on TCP.
    ASSERT_TRUE(std::holds_alternative<RfbClientIdentityMsg>(got[0]));
    EXPECT_GE(std::get<RfbClientIdentityMsg>(got[0]).client.clientId, Connections::kFirstStreamId);
    EXPECT_TRUE(std::holds_alternative<RfbRoomListMsg>(got[1]));
    EXPECT_TRUE(std::holds_alternative<RfbGameStateMsg>(got[2]));
    EXPECT_NE(server_->getServerStatus().find("Clients seated: 1\n"), std::string::npos);
}

TEST_F(StreamClients, StreamsCountAgainstMaxConnectionsAndBrokenInputClosesThem)
{
    ServerConfig::getInst().m_maxConnections = 1;
    server_->useSettings(ServerConfig::getInst());
    StreamPeer first(server_->connectLocal());
    EXPECT_EQ(server_->connectLocal(), nullptr) << "one more than max_connections allows";
    first.write(RfbProtocol::versionMessage());
    first.write(std::string(1, static_cast<char>(rfbGameState)));
    EXPECT_TRUE(eventually([&] { return !first.read(); })) << "a type only the server sends closes it";
    EXPECT_TRUE(eventually([&] { return server_->openConnections() == 0; }));
}

// A link that never takes a byte: what it asks for itself fills its queue until the server gives
// up on it.
class StuckLink : public ClientLink {
public:
    explicit StuckLink(std::string input) : m_input(std::move(input)) {}
    IoResult receive(std::string& input, std::size_t room, std::span<char>) override
    {
        const std::size_t n = std::min(room, m_input.size());
        input.append(m_input, 0, n);
        m_input.erase(0, n);
        return n > 0 ? IoResult::Done : IoResult::NotReady;
    }
    IoResult send(OutputQueue&, std::size_t& sent) override
    {
        sent = 0;
        return IoResult::NotReady;
    }
    void watchRead() override {}
    void watchWrite() override {}
    void give(const std::string& input) { m_input += input; }
    bool takeWake() override { return !m_input.empty(); }
    bool polled() const override { return true; }

private:
    std::string m_input;
};

TEST(ClosingAMember, AMemberWhoseOwnAnswersFillItsOutputIsClosedAndTheRestOfTheRoomStillGetsEveryState)
{
    Clock::setManual(500000);
    ServerLog::setLogLevel(0);
    StreamServer server(LobbySettings{}, Connections::Settings{});
    // The stuck person sits down first, so every broadcast reaches them before the other.
    RfbClientIdentityMsg identity;
    RfbRequestJoinRoomMsg join;
    join.mode = rfbJoinModeOpponent;
    std::string stuckHello =
        RfbProtocol::versionMessage() + MessageCodec::encoded(identity) + MessageCodec::encoded(join);
    // It asks for the room list over and over and reads none of the answers.
    std::string roomLists;
    for (int i = 0; i < 80; ++i) {
        roomLists += MessageCodec::encoded(RfbRequestRoomListMsg{});
    }
    ASSERT_TRUE(server.connections().open(7, std::make_unique<StuckLink>(stuckHello)));
    for (int i = 0; i < 4; ++i) {
        server.pump();
    }
    StreamPeer other(server.connect());
    other.hello("Other", rfbJoinModeOpponent);
    for (int i = 0; i < 6; ++i) {
        server.pump();
    }
    ASSERT_EQ(server.lobby().rooms().size(), 1u);
    ASSERT_EQ(server.lobby().rooms().begin()->second->m_players.size(), 2u);
    other.read();
    other.take();
    static_cast<StuckLink&>(server.connections().find(7)->link()).give(roomLists);

    // Every OK is answered with the room's state, to both; the stuck one's queue overflows with
    // its own answers on the way.
    constexpr int kOks = 45;
    int states = 0;
    for (int i = 0; i < kOks; ++i) {
        other.send(RfbOkMsg{});
        server.pump();
        other.read();
        states += countOf<RfbGameStateMsg>(other.take());
    }
    EXPECT_EQ(server.connections().find(7), nullptr) << "closed and freed";
    EXPECT_EQ(server.lobby().clientCount(), 1u);
    // One state per OK: the one telling that the stuck person left may replace the answer to the
    // OK of the same pass, which had not gone out yet.
    EXPECT_GE(states, kOks);
    Clock::useSystem();
}

} // namespace
