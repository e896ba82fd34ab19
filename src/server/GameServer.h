#pragma once

#include "net/ByteStream.h"
#include "server/Connections.h"
#include "server/Lobby.h"
#include "server/RoomCheckSlice.h"
#include "server/ServerStartResult.h"

#include <asio/ip/tcp.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class AdminHttpInterface;
class Cluster;
class ComputerPool;
class RecordWriter;
class ServerConfig;
class ServerLoop;
struct AdminOperations;

// The game server as the app, the stand-alone program, the admin interface and the tests see it:
// the lobby (the game), the connections (the clients' bytes) and the event loop that drives them
// on one thread, plus the HTTP interface.
//
// Threads: the loop thread (ServerLoop) does all the work; the HTTP interface's worker and the
// threads of stream clients reach the core only through the operations below. The server lock
// guards the lobby and the connections: every operation takes it, and nothing that holds it waits
// for the network.
class GameServer {
public:
    // The process-wide server, created on first use; creating it loads the configuration and
    // sets the log level from it.
    static GameServer* inst();

    // Starts the HTTP interface, the game port (on 127.0.0.1 only when `localOnly`) and the
    // loop thread. A port that cannot be bound is logged and reported, never fatal here. Port 0
    // in the configuration binds a free port (see gamePort, httpPort).
    ServerStartResult startServer(bool localOnly);
    // Ends the loop thread and drops every connection, record and room, leaving a fresh core
    // that startServer can run again; the HTTP interface keeps running. The stand-alone program
    // calls it on SIGINT or SIGTERM, tests between cases.
    void stopServer();
    // The stand-alone program's way to stop: stops accepting game connections and streams, and
    // tells every room kToldRestarting as the server's chat line; the loop runs on, so what is
    // queued still goes out (see outputWritten). The number of rooms told.
    int beginStopping();
    // True when no client has bytes still waiting to be written.
    bool outputWritten();
    // Each runs once stopServer has ended the loop thread, before the core is freed: where stores
    // write out what they hold.
    using StopStep = std::function<void()>;
    void stopServer(const std::vector<StopStep>& beforeFree);
    // What "/die" does once answered; without it (inside the app) the process ends with status 0.
    void setStopRequest(std::function<void()> request);
    // Stops the HTTP interface (the library takes up to two seconds to let go of it).
    void stopHttpInterface();
    // The ports actually bound, or -1.
    int gamePort() const;
    int httpPort() const;
    // The listening socket's descriptor, or -1.
    int listenDescriptor() const;
    // True once accepting ended because the listening socket is gone.
    bool acceptLoopEnded() const;

    // A client whose bytes come through `stream` (the app's in-memory pair, a WebSocket): it is
    // served exactly like one on TCP, version texts, framing, limits and max_connections
    // included. Its client id, or -1 when refused (the stream is then closed). Needs a started
    // server.
    int adoptStream(std::shared_ptr<ByteStream> stream, const std::string& address = "");
    // A connected in-memory pair with the server at one end: the other end, for the app's own
    // client; null when refused.
    std::shared_ptr<ByteStream> connectLocal();

    // How long a connection may take to send its version text (about three seconds: four looks
    // a second apart). Tests shorten it; it holds from the next start.
    static void setHandshakeTimeLimit(std::chrono::milliseconds limit);
    // Hands the core the settings in `config` as they stand now. They are read here, on the
    // caller's thread, which must be the one that changed them (the app's UI thread, the
    // stand-alone program's reload, a test), and taken whole under the server lock: the loop
    // thread and the admin interface's worker never read the configuration themselves.
    // startServer takes them at every start; a change while the core runs needs this call. The
    // computer's level alone is read live from its setting, which is made to be changed while
    // the core runs.
    void useSettings(const ServerConfig& config);
    // The server's records (not owned; they outlive every start and stop), handed to each core
    // started after the call; none: nothing is kept and keys are answered as a server without
    // records does. The app's own server keeps none.
    void useRecords(RecordWriter* records) { m_records = records; }
    // Called with the lobby of every start, under the server lock, before the game port takes
    // anybody: the stand-alone program restores its rooms there and hands the lobby the sink of
    // its snapshots. stopServer takes the sink away again before the rooms go, so a stop removes
    // no room from the store.
    void onLobbyMade(std::function<void(Lobby&)> prepare);
    // How many room checks a pass takes; tests set budgets of nothing or of hours.
    void setRoomCheckLimits(const RoomCheckSlice::Limits& limits);

    // The loop's entry points. A new TCP connection: refused and closed beyond max_connections,
    // else sent the version text.
    void openConnection(std::unique_ptr<asio::ip::tcp::socket> socket);
    // A client socket can be read or written: see ServerLoop::Work::clientReady.
    void clientReady(std::uint64_t key, bool readable, bool writable, bool hungUp);
    // One pass of the connections: see Connections::runPass.
    void runPass();
    // When the loop must run its next pass if nothing wakes it sooner.
    std::chrono::steady_clock::time_point nextDue();

    // Closes a client as if its connection had failed.
    void closeClient(int clientId);
    // A line from the operator to every room; the number of rooms it went to.
    int broadcastChatInAllRooms(const std::string& text);
    // The "/status" text, and its facts (also "/status.json").
    std::string getServerStatus();
    StatusFacts getStatusFacts();
    std::string getAllChatHistory(int roomId = 0, std::size_t limit = Lobby::kChatLinesShown);
    // The "/metrics" text: the process's counters and what the tables hold now.
    std::string getMetrics();
    // Runs `look` on the lobby under the server lock; what it sends goes out. For tests and
    // tools that must see or set up a room.
    void withLobby(const std::function<void(Lobby&)>& look);
    // Clients open, in their handshake or admitted.
    std::size_t openConnections();
    // Whether the core runs and takes players (what "/health" answers a balancer), with a line or
    // two on how it stands.
    bool isReady(std::string& report);
    // The server is about to stop: "/health" answers 503 from now on, so a balancer sends it
    // nobody new while its tables hear the notice and its snapshots are written.
    void stopTakingPlayers() { m_ready = false; }

    // A silent client is dropped once more than this many seconds passed since its last ping.
    static constexpr time_t kPingTimeout = Connections::kPingTimeout;
    static constexpr std::size_t kMaxChatHistory = Lobby::kMaxChatHistory;
    static constexpr int kChatLinesPerWindow = Lobby::kChatLinesPerWindow;
    static constexpr time_t kChatWindowSeconds = Lobby::kChatWindowSeconds;

private:
    GameServer();
    ~GameServer();

    bool startHttpInterface();
    // After the lobby was called: the computer's workers take what it asked of them.
    void wakeWorkers();
    // The operations the admin HTTP interface reaches the core through.
    AdminOperations adminOperations();

    std::mutex m_mutex;
    // Decisions of the computer's workers on their way to the loop; under their own lock, since
    // the workers must never wait for the server lock.
    std::mutex m_decisionsLock;
    std::vector<ComputerDecision> m_decisions;
    // The records, and their answers on their way to the loop, under their own lock for the same
    // reason as the decisions.
    std::atomic<RecordWriter*> m_records{nullptr};
    std::mutex m_recordAnswersLock;
    std::vector<RecordsAnswer> m_recordAnswers;
    std::unique_ptr<AdminHttpInterface> m_admin;
    // Set by beginStopping: no new client is taken.
    bool m_stopping = false;
    // What "/die" does; read by the admin worker, set before the interface starts.
    std::function<void()> m_stopRequest;
    // The token the admin interface asks for, read by its worker: under a lock of its own, so a
    // request never waits for a pass.
    std::mutex m_adminTokenLock;
    std::string m_adminToken;
    int m_httpPort = -1;
    RoomCheckSlice::Limits m_roomCheckLimits;
    std::function<void(Lobby&)> m_prepareLobby;
    // While the core runs: the loop, the game and the clients. The clients' sockets belong to
    // the loop's io_context, so they go first.
    std::unique_ptr<ServerLoop> m_loop;
    std::unique_ptr<Lobby> m_lobby;
    std::unique_ptr<Connections> m_connections;
    // The computer's workers, when it thinks off the loop; they go before the loop they post to.
    std::unique_ptr<ComputerPool> m_pool;
    // With cluster_redis: this server as one of many sharing Redis; null otherwise.
    std::unique_ptr<Cluster> m_cluster;
    // From the end of a start to the beginning of a stop.
    std::atomic<bool> m_ready{false};
};
