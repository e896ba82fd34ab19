#pragma once

#include "net/ByteStream.h"
#include "server/ClientConnection.h"
#include "server/SpreadRound.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <unordered_map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class Lobby;
class ServerMetrics;
enum class ConnectionClose;

// The connection side of the server: one record per client (ClientConnection), the handshake,
// framing and decoding (once, here), the input cap, the output queues and their flushing, pings
// and the silence rule, and closing: a client is marked to close wherever a fault shows, and
// freed at one point of the pass. It hands decoded messages to the lobby and queues what the
// lobby sends back. No socket API, no lock and no thread of its own: the server's loop (TCP,
// under the server lock) or a caller on its own clock (the browser build) drives it.
class Connections {
public:
    using SteadyTime = std::chrono::steady_clock::time_point;

    struct Settings {
        // Open connections, in their handshake or admitted, beyond which a new one is refused.
        int maxConnections = 1024;
        // Open connections from one peer address beyond which a new one from it is refused; 0: none.
        int maxConnectionsPerAddress = 8;
        // How long a connection may take to send its version text.
        std::chrono::milliseconds handshakeLimit{3000};
    };

    // `requestPass` asks, from any thread, for a pass to run soon; empty when the caller pumps.
    Connections(Lobby& lobby, ServerMetrics& metrics, Settings settings, std::function<void()> requestPass);
    ~Connections();
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;

    // A new client on `link` under `id`, from the peer `address` (empty for none): sent the
    // version text, or, beyond max_connections or max_connections_per_address, told why and
    // refused (false; the link is dropped, which closes it).
    bool open(int id, std::unique_ptr<ClientLink> link, const std::string& address = "");
    // A client on a byte stream: the same texts, framing and limits as one on TCP. Its id, or -1
    // when refused.
    int adopt(std::shared_ptr<ByteStream> stream, const std::string& address = "");
    // Connections open from the peer `address`.
    int openFrom(const std::string& address) const { return m_addresses.openFrom(address); }
    // They hold from the next client opened on.
    Settings& settings() { return m_settings; }
    // The serial the next opened client gets, for a link that must name it before it is opened.
    std::uint64_t nextSerial() const { return m_nextSerial; }
    // A TCP link reports its socket readable (`hungUp`: its peer closed it) or writable.
    void readable(int id, std::uint64_t serial, bool hungUp = false);
    void writable(int id, std::uint64_t serial);

    // One pass: late handshakes, polled links, pings and room checks (while anybody is
    // admitted), one message of every client with input, then the free point, then the sends.
    // True when more work waits and another pass should follow at once.
    bool runPass();
    // Marks a client to close and, outside a pass, frees it at once.
    void dropClient(int id);
    // After the lobby was called from outside a pass (the admin interface): queue and send what
    // it gave.
    void afterLobbyCall();

    // How many clients are open (in their handshake or admitted), and admitted.
    std::size_t openCount() const { return m_connections.size(); }
    std::size_t admittedCount() const { return m_admitted; }
    // True when no client open has bytes queued that its link has not taken.
    bool outputWritten() const;
    // The client's record, or null; for tests and tools.
    ClientConnection* find(int id);
    // When the next timer falls due: a client's ping, a room's check, a handshake's limit, or the
    // next second of the game clock. The loop sleeps until then when nothing else wakes it.
    SteadyTime nextDue(SteadyTime now) const;
    // The clock that times a move from its arrival to the state it led to being written; tests
    // hand in one they move.
    void setMoveClock(std::function<SteadyTime()> clock) { m_clock = std::move(clock); }

    // A silent client is dropped once more than this many seconds passed since its last ping.
    static constexpr time_t kPingTimeout = 50;
    // A pass pings at most this many clients; the rest due go on in the passes right after.
    static constexpr std::size_t kPingsPerPass = 32;
    // Stream clients get ids from here up, clear of descriptor numbers and computer ids.
    static constexpr int kFirstStreamId = 1000000;

private:
    ClientConnection* find(int id, std::uint64_t serial);
    void receiveFrom(ClientConnection& connection);
    void markReady(ClientConnection& connection);
    void markDirty(ClientConnection& connection);
    // Marks a client to close; it is freed at the next free point.
    void markClosing(ClientConnection& connection);
    // The same for an admitted client, counted under `why`.
    void closeFor(ClientConnection& connection, ConnectionClose why);
    void handleInput(ClientConnection& connection);
    void handleVersion(ClientConnection& connection);
    void handleMessage(ClientConnection& connection, const char* bytes, int length);
    // Queues one message's bytes; a queue that will take no more marks its client to close.
    void queue(ClientConnection& connection, std::string_view bytes, OutputQueue::Kind kind);
    // Queues what the lobby sent since the last call.
    void deliverSends();
    void checkHandshakes();
    void pollStreams();
    void pingSome(std::size_t count);
    // The free point: the lobby lets go of every client marked to close, then the records go.
    void freeClosed();
    void flushDirty();
    void flushOne(ClientConnection& connection);
    void wantPass();
    // Tells a client that is not let in why, in the only words a client of the base protocol
    // takes before anything else: the version text, then a chat line.
    static void refuse(ClientLink& link, const char* why);
    // A log line a client caused, under the allowance of its address.
    static void logAbout(ClientConnection& connection, int level, const std::string& line);

    Lobby& m_lobby;
    ServerMetrics& m_metrics;
    Settings m_settings;
    std::function<void()> m_requestPass;
    std::function<SteadyTime()> m_clock = [] { return std::chrono::steady_clock::now(); };
    // Refusals at max_connections come from everywhere at once: one allowance for them all.
    LogAllowance m_capRefusals;
    // Declared before the clients, whose slots give their places back to it as they go.
    AddressLimit m_addresses;
    // Every open client, by id; looked up for every message in and out.
    std::unordered_map<int, std::unique_ptr<ClientConnection>> m_connections;
    std::size_t m_admitted = 0;
    std::uint64_t m_nextSerial = 1;
    int m_nextStreamId = kFirstStreamId;
    // Clients in their handshake, clients on polled links, clients with input to handle (in
    // ascending id order), clients with output to send, clients marked to close.
    std::set<int> m_handshaking;
    std::set<int> m_polled;
    std::set<int> m_ready;
    std::vector<int> m_dirty;
    std::vector<int> m_closing;
    // The round of pings in progress, spread over its second.
    SpreadRound m_pingRound;
    time_t m_lastPingAllTime = 0;
    // The one read buffer of every client: what a read brings is appended to its input at once.
    std::vector<char> m_scratch;
    // Where each message is encoded on its way into the queues.
    std::vector<char> m_encoded;
    bool m_inPass = false;
};
