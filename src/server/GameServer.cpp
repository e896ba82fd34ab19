/*
 * Runs one game core for the whole process and lets other threads reach it. startServer builds the
 * loop, lobby, connections and optional helpers in dependency order, then starts the loop thread,
 * which calls back into openConnection, clientReady, runPass and nextDue. Those and the operations
 * on the lobby or the connections take m_mutex. Workers and the record store instead leave results
 * in small queues under separate locks and request a pass, and runPass plays them. stopServer ends
 * the loop before it frees the core, after which startServer may run again; the HTTP interface
 * stays up across both.
 */
#include "webdoor/PeerAddress.h"
#include "server/GameServer.h"

#include "net/MemoryPipe.h"
#include "server/AdminHttpInterface.h"
#include "server/Cluster.h"
#include "server/ComputerPool.h"
#include "server/LogLines.h"
#include "server/ProcessMetrics.h"
#include "server/RecordWriter.h"
#include "server/ServerConfig.h"
#include "server/ServerLoop.h"
#include "server/ServerMetrics.h"
#include "server/TcpLink.h"
#include "util/ServerLog.h"

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace {

// Held while g_instance is tested and set, so two first callers cannot each create a server. The
// destructor is private and no member deletes the instance, so it lives until the process ends.
std::mutex g_creationMutex;
GameServer* g_instance = nullptr;
// Four looks for the version text, a second apart: about three seconds.
std::atomic<long long> g_handshakeLimitMs{3000};

} // namespace

GameServer* GameServer::inst()
{
    std::lock_guard<std::mutex> lock(g_creationMutex);
    if (g_instance == nullptr) {
        g_instance = new GameServer();
    }
    return g_instance;
}

// The configuration is loaded first because the log level is read from it.
GameServer::GameServer()
{
    ServerConfig::getInst().load();
    ServerLog::setLogLevel(ServerConfig::getInst().m_serverLogLevel);
}

GameServer::~GameServer() = default;

// An atomic is enough, since one number is stored and no server has to exist yet. A running core
// sees the new value when startServer or useSettings copies it into the connections' settings.
void GameServer::setHandshakeTimeLimit(std::chrono::milliseconds limit)
{
    g_handshakeLimitMs = limit.count();
}

// The limits are kept in a member as well as handed to the current lobby, because each start makes
// a new lobby that takes them from there.
void GameServer::setRoomCheckLimits(const RoomCheckSlice::Limits& limits)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_roomCheckLimits = limits;
    if (m_lobby) {
        m_lobby->setRoomCheckLimits(limits);
    }
}

ServerStartResult GameServer::startServer(bool localOnly)
{
    ServerStartResult result;
    // A non-null m_loop is the mark of a running core: it is set only once the port is bound, and
    // stopServer resets it.
    if (m_loop) {
        // Already running.
        result.httpStarted = m_admin != nullptr;
        result.gamePortBound = true;
        // A second start (the app launched again) brings settings of its own.
        useSettings(ServerConfig::getInst());
        return result;
    }
    const ServerConfig& config = ServerConfig::getInst();
    {
        // Stored before the HTTP interface starts, so its first request already finds the token.
        std::lock_guard<std::mutex> hold(m_adminTokenLock);
        m_adminToken = config.m_adminToken;
    }

    ServerLog::log(LOGLEVEL_INFO, LogLines::kRule);
    ServerLog::log(LOGLEVEL_INFO, std::to_string(config.m_httpListenPort));
    ServerLog::log(LOGLEVEL_INFO, LogLines::kRuleEnd);
    // The HTTP interface outlives stopServer (stopping it takes the library seconds), so a core
    // started again keeps the one already running.
    result.httpStarted = m_admin != nullptr || startHttpInterface();

    ServerLoop::Work work;
    work.accepted = [this](std::unique_ptr<asio::ip::tcp::socket> socket) { openConnection(std::move(socket)); };
    work.pass = [this] { runPass(); };
    work.nextDue = [this] { return nextDue(); };
    work.clientReady = [this](std::uint64_t key, bool readable, bool writable, bool hungUp) {
        clientReady(key, readable, writable, hungUp);
    };
    // The loop stays in a local variable until its port is bound. When listen fails it is freed on
    // return and m_loop remains null, so gamePort gives -1 and a later call can try again.
    auto loop = std::make_unique<ServerLoop>(std::move(work));
    std::string fault;
    if (!loop->listen(localOnly ? "127.0.0.1" : config.m_gameListenAddress, config.m_gameServerPort, fault)) {
        ServerLog::log(LOGLEVEL_ERROR, LogLines::kBindError);
        ServerLog::log(LOGLEVEL_ERROR, "Game port " + fault);
        return result;
    }
    result.gamePortBound = true;
    ServerLog::log(LOGLEVEL_INFO, LogLines::kStarted);
    // The line above is fixed; this one says where the game port really is.
    ServerLog::log(LOGLEVEL_INFO, "Game port listening on " + loop->address() + " port " + std::to_string(loop->port()));
    {
        // The HTTP interface may already be answering requests. Building the whole core under one
        // hold of the lock means an operation that takes it finds either no lobby or a fully
        // connected one.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_loop = std::move(loop);
        m_lobby = std::make_unique<Lobby>(lobbySettingsOf(config), ServerMetrics::instance());
        m_lobby->setRoomCheckLimits(m_roomCheckLimits);
        // The hook runs before the loop thread starts, so what it restores is in place before the
        // first client is opened.
        if (m_prepareLobby) {
            m_prepareLobby(*m_lobby);
        }
        Connections::Settings settings;
        settings.maxConnections = config.m_maxConnections;
        settings.maxConnectionsPerAddress = config.m_maxConnectionsPerAddress;
        settings.handshakeLimit = std::chrono::milliseconds(g_handshakeLimitMs.load());
        // The callbacks below capture this plain pointer because they run without m_mutex, which
        // guards m_loop.
        ServerLoop* theLoop = m_loop.get();
        m_connections = std::make_unique<Connections>(*m_lobby, ServerMetrics::instance(), settings,
                                                      [theLoop] { theLoop->requestPass(); });
        // Inside the app the server has one person to serve: its computer thinks on the loop.
        const int workers = config.m_computerWorkers >= 0 ? config.m_computerWorkers
                            : localOnly                   ? 0
                                                          : ComputerPool::defaultWorkers();
        if (workers > 0) {
            // Runs on a worker thread. The decision is queued in an inner block so that
            // m_decisionsLock is free again before the pass that will take it is requested.
            m_pool = std::make_unique<ComputerPool>(workers, [this, theLoop](ComputerDecision decision) {
                {
                    std::lock_guard<std::mutex> hold(m_decisionsLock);
                    m_decisions.push_back(std::move(decision));
                }
                theLoop->requestPass();
            });
            m_lobby->useThinker(m_pool.get());
        }
        // The pointer is read once into a local, so the test and the uses below see the same value
        // even if useRecords changes it meanwhile.
        if (RecordWriter* records = m_records.load()) {
            records->onAnswer([this, theLoop](RecordsAnswer answer) {
                {
                    std::lock_guard<std::mutex> hold(m_recordAnswersLock);
                    m_recordAnswers.push_back(std::move(answer));
                }
                theLoop->requestPass();
            });
            m_lobby->useRecords(records);
        }
        // The port passed on is the one really bound, which differs from the configured one when
        // that is 0. Without cluster settings m_cluster stays null and the lobby gets no peers.
        if (const std::optional<ClusterSettings> cluster = clusterSettingsOf(config, m_loop->port())) {
            m_cluster = std::make_unique<Cluster>(*cluster, *m_lobby, [theLoop] { theLoop->requestPass(); });
            m_lobby->usePeers(m_cluster.get());
        }
    }
    // Started last and outside the lock: the loop's callbacks need m_mutex and use the lobby and
    // connections as soon as they run. m_ready follows the outcome, so isReady stays false if the
    // thread did not start.
    const bool started = m_loop->start();
    m_ready = started;
    ServerLog::log(LOGLEVEL_DEBUG, started ? LogLines::kThreadCreated : LogLines::kThreadNotCreated);
    return result;
}

bool GameServer::startHttpInterface()
{
    const ServerConfig& config = ServerConfig::getInst();
    m_admin = AdminHttpInterface::start(config.m_httpListenAddress, config.m_httpListenPort, adminOperations());
    if (m_admin == nullptr) {
        ServerLog::log(LOGLEVEL_ERROR, "error while starting the HTTP interface");
        m_httpPort = -1;
        return false;
    }
    // Asked of the interface and not of the configuration, where port 0 means any free port.
    m_httpPort = m_admin->boundPort();
    ServerLog::log(LOGLEVEL_INFO, "Admin interface listening on " + config.m_httpListenAddress + " port " +
                                      std::to_string(m_httpPort));
    return true;
}

// Each closure is called later by the admin interface. Those that read the game go through public
// methods that take m_mutex themselves, so no lock is needed here.
AdminOperations GameServer::adminOperations()
{
    AdminOperations operations;
    operations.status = [this] { return getServerStatus(); };
    operations.statusJson = [this] { return StatusReport::json(getStatusFacts()); };
    operations.chatHistory = [this](int roomId, std::size_t limit) { return getAllChatHistory(roomId, limit); };
    operations.broadcastChat = [this](const std::string& text) { return broadcastChatInAllRooms(text); };
    operations.metrics = [this] { return getMetrics(); };
    operations.refused = [] { ServerMetrics::instance().adminRequestRefused(); };
    // Three outcomes: no value when there is no record store, an empty string when the backup
    // failed, and the path written otherwise. A store at "games.db" is backed up to
    // "games.db.backup". m_mutex is not taken, so a long backup does not hold up a pass.
    operations.backupRecords = [this]() -> std::optional<std::string> {
        RecordWriter* records = m_records.load();
        if (records == nullptr) {
            return std::nullopt;
        }
        const std::string target = records->path() + ".backup";
        const std::string fault = records->backup(target);
        if (!fault.empty()) {
            ServerLog::log(LOGLEVEL_ERROR, "records: backup to " + target + " failed: " + fault);
            return "";
        }
        ServerLog::log(LOGLEVEL_INFO, "records: backed up to " + target);
        return target;
    };
    operations.health = [this](std::string& report) { return isReady(report); };
    // Returns a copy, made while the lock is still held, so a settings change cannot alter the
    // string while the caller reads it.
    operations.adminToken = [this] {
        std::lock_guard<std::mutex> hold(m_adminTokenLock);
        return m_adminToken;
    };
    operations.shutDown = [this] {
        if (m_stopRequest) {
            m_stopRequest();
            return;
        }
        // _exit does not flush stdio buffers, so output still buffered would be lost without this.
        std::fflush(stdout);
        // Ends at once: the server's threads are still running, so no static destructor may run.
        _exit(0);
    };
    return operations;
}

int GameServer::gamePort() const
{
    return m_loop ? m_loop->port() : -1;
}

int GameServer::httpPort() const
{
    return m_httpPort;
}

int GameServer::listenDescriptor() const
{
    return m_loop ? m_loop->listenDescriptor() : -1;
}

// Also false when no core runs, so false alone does not mean that players are being accepted.
bool GameServer::acceptLoopEnded() const
{
    return m_loop && m_loop->acceptEnded();
}

// Kept for every later start, not only the next. The hook is called with m_mutex held, so it must
// work on the lobby it is given and not call methods here that take the lock.
void GameServer::onLobbyMade(std::function<void(Lobby&)> prepare)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_prepareLobby = std::move(prepare);
}

void GameServer::stopServer()
{
    stopServer({});
}

// Order matters throughout: readiness goes first, then the loop thread ends, the steps run while
// the lobby still exists, and only then is the core taken apart under the lock. With no core
// running, the steps are still called and the resets do nothing.
void GameServer::stopServer(const std::vector<StopStep>& beforeFree)
{
    m_ready = false;
    if (m_loop) {
        // Called without m_mutex, because the loop thread may be waiting for that lock in one of
        // its callbacks and could then never finish.
        m_loop->stop();
    }
    // Without the server lock: a step may look at the lobby through withLobby.
    for (const StopStep& step : beforeFree) {
        step();
    }
    if (RecordWriter* records = m_records.load()) {
        // Its answers would go to a loop that is gone.
        records->onAnswer({});
    }
    // Declared before the lock guard, so it is destroyed after the guard has released m_mutex.
    std::unique_ptr<Cluster> cluster;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared here and nowhere else; without this, adoptStream would go on refusing streams after
    // the next start.
    m_stopping = false;
    if (m_lobby) {
        // The lobby lets go of its peers before the cluster is moved away, and of the snapshot
        // sink before its rooms are freed.
        m_lobby->usePeers(nullptr);
        m_lobby->useSnapshots(nullptr);
    }
    // Its goodbye to Redis waits for nothing the lock guards: it goes after the lock.
    cluster = std::move(m_cluster);
    // The pool goes before the queue is cleared, since a worker can add a decision until then. A
    // leftover would otherwise be played in the next core's lobby, where it does not belong.
    m_pool.reset();
    {
        std::lock_guard<std::mutex> hold(m_decisionsLock);
        m_decisions.clear();
    }
    {
        std::lock_guard<std::mutex> hold(m_recordAnswersLock);
        m_recordAnswers.clear();
    }
    // The sockets go before the loop whose io_context they belong to.
    m_connections.reset();
    // Freed after the connections, which were built with a reference to it.
    m_lobby.reset();
    m_loop.reset();
}

// The flag is set even when there is no lobby, and then 0 is returned. From here on adoptStream
// closes new streams, until stopServer clears the flag.
int GameServer::beginStopping()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    if (!m_lobby) {
        return 0;
    }
    m_loop->stopAccepting();
    const int rooms = m_lobby->broadcastChatInAllRooms(LogLines::kToldRestarting);
    m_connections->afterLobbyCall();
    return rooms;
}

// True without a core too, so a caller waiting for the output to drain does not wait for one that
// is gone.
bool GameServer::outputWritten()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_connections || m_connections->outputWritten();
}

void GameServer::setStopRequest(std::function<void()> request)
{
    m_stopRequest = std::move(request);
}

// With m_admin null again, the next startServer that finds no running core opens a new interface.
void GameServer::stopHttpInterface()
{
    m_admin.reset();
    m_httpPort = -1;
}

// Takes the descriptor out of the asio socket and hands it to a TcpLink, with the descriptor
// number serving as client id. On the early returns the socket object still owns the descriptor
// and closes it when it is destroyed.
void GameServer::openConnection(std::unique_ptr<asio::ip::tcp::socket> socket)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_connections) {
        return;
    }
    asio::error_code ec;
    // Read before release, after which the socket object no longer has a connection to ask about.
    const asio::ip::tcp::endpoint peer = socket->remote_endpoint(ec);
    // A peer gone before it is counted is closed all the same by its first read.
    const std::string address = ec ? std::string() : peerAddressText(peer.address());
    const int id = socket->release(ec);
    if (ec) {
        return;
    }
    // A report that comes after its client is gone must not reach a later one with the same
    // descriptor number: the key carries both.
    const std::uint64_t key = m_connections->nextSerial() << 32 | static_cast<std::uint32_t>(id);
    auto link = std::make_unique<TcpLink>(id, m_loop->clientPoll(), key);
    // A link that the loop's poll does not watch would get no reports, so it is dropped here and
    // not opened as a client.
    if (link->watched()) {
        m_connections->open(id, std::move(link), address);
    }
}

void GameServer::clientReady(std::uint64_t key, bool readable, bool writable, bool hungUp)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_connections) {
        return;
    }
    // Undoes the packing in openConnection: 21474836492 gives descriptor 12 from the lower half
    // and serial 5 from the upper. Both are passed on, so a late report can be told from one for a
    // newer client with the same number.
    const int id = static_cast<int>(key & 0xffffffffU);
    const std::uint64_t serial = key >> 32;
    if (readable) {
        m_connections->readable(id, serial, hungUp);
    }
    if (writable) {
        m_connections->writable(id, serial);
        // A failed send frees its client here, and its room may want the computer.
        wakeWorkers();
    }
}

// Refuses when no core runs or a stop has begun, and closes the stream itself so the other end
// notices. Otherwise the id, or the refusal, comes from Connections::adopt.
int GameServer::adoptStream(std::shared_ptr<ByteStream> stream, const std::string& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_connections || m_stopping) {
        stream->close();
        return -1;
    }
    return m_connections->adopt(std::move(stream), address);
}

std::shared_ptr<ByteStream> GameServer::connectLocal()
{
    auto [mine, theirs] = MemoryPipe::make();
    // 0 or more counts as a client id. On refusal the local end is dropped as well, and the caller
    // gets null.
    return adoptStream(std::move(mine)) >= 0 ? theirs : nullptr;
}

// Everything is copied out of the configuration before m_mutex is taken, so the lock is held for
// the assignments alone. The admin token is updated even when no core runs, since the HTTP
// interface may be up without one.
void GameServer::useSettings(const ServerConfig& config)
{
    const LobbySettings lobby = lobbySettingsOf(config);
    const int maxConnections = config.m_maxConnections;
    const int maxConnectionsPerAddress = config.m_maxConnectionsPerAddress;
    {
        std::lock_guard<std::mutex> hold(m_adminTokenLock);
        m_adminToken = config.m_adminToken;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_lobby) {
        m_lobby->settings() = lobby;
        m_connections->settings().maxConnections = maxConnections;
        m_connections->settings().maxConnectionsPerAddress = maxConnectionsPerAddress;
        m_connections->settings().handshakeLimit = std::chrono::milliseconds(g_handshakeLimitMs.load());
    }
}

// Everything that arrived from other threads is applied first, in the order cluster, decisions,
// record answers. The connections' own pass comes after, so what these led to can go out in the
// same pass.
void GameServer::runPass()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_connections) {
        return;
    }
    std::vector<ComputerDecision> decisions;
    {
        std::lock_guard<std::mutex> hold(m_decisionsLock);
        // Swapping empties the queue in one short step, so workers wait for the swap and not for
        // the moves to be played. A decision that comes later stays queued for the pass its worker
        // requests. The small lock is taken inside m_mutex here, so code holding it must not go on
        // to take m_mutex.
        decisions.swap(m_decisions);
    }
    if (m_cluster) {
        // What the other servers answered, played before this pass's own work.
        m_cluster->onPass();
        m_connections->afterLobbyCall();
    }
    // Played like a person's move, before the pass sends what it led to.
    for (const ComputerDecision& decision : decisions) {
        m_lobby->playDecision(decision);
    }
    std::vector<RecordsAnswer> answers;
    {
        std::lock_guard<std::mutex> hold(m_recordAnswersLock);
        answers.swap(m_recordAnswers);
    }
    for (const RecordsAnswer& answer : answers) {
        m_lobby->recordsAnswered(answer);
    }
    const bool more = m_connections->runPass();
    wakeWorkers();
    if (more && m_loop) {
        // Input still waiting, or a round of pings or room checks not yet through: another pass
        // follows at once, after the loop has looked at the sockets.
        m_loop->requestPass();
    }
}

// Expects the caller to hold m_mutex, under which m_pool is set and reset. Does nothing when the
// computer has no workers.
void GameServer::wakeWorkers()
{
    if (m_pool) {
        m_pool->wakeWorkers();
    }
}

std::chrono::steady_clock::time_point GameServer::nextDue()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    // Without connections there is nothing to be due, so the loop is told to look again in one
    // second.
    return m_connections ? m_connections->nextDue(now) : now + std::chrono::seconds(1);
}

void GameServer::closeClient(int clientId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_connections) {
        m_connections->dropClient(clientId);
        wakeWorkers();
    }
}

int GameServer::broadcastChatInAllRooms(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_lobby) {
        return 0;
    }
    const int rooms = m_lobby->broadcastChatInAllRooms(text);
    // The lobby was called from outside a pass, so the connections must follow up on what it left
    // for the clients.
    m_connections->afterLobbyCall();
    wakeWorkers();
    return rooms;
}

// The lock is held only inside getStatusFacts, which returns the facts by value; the text is put
// together after it is released. Taking m_mutex here as well would lock it twice on one thread.
std::string GameServer::getServerStatus()
{
    return StatusReport::text(getStatusFacts());
}

StatusFacts GameServer::getStatusFacts()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lobby ? m_lobby->statusFacts() : StatusFacts{};
}

std::string GameServer::getAllChatHistory(int roomId, std::size_t limit)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lobby ? m_lobby->chatHistory(roomId, limit) : std::string();
}

std::string GameServer::getMetrics()
{
    std::string text;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The counters are rendered with or without a core; without one, default gauges stand in
        // for the lobby's. The process figures are appended after the lock is released, as they
        // need nothing it guards.
        text = ServerMetrics::instance().render(m_lobby ? m_lobby->gauges(m_connections->openCount()) : ServerGauges{});
    }
    ProcessMetrics::render(text);
    return text;
}

// The function runs with m_mutex held, which is not recursive: it must not call methods here that
// take the lock, such as getMetrics or closeClient. Without a core it is not called at all.
void GameServer::withLobby(const std::function<void(Lobby&)>& look)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_lobby) {
        look(*m_lobby);
        m_connections->afterLobbyCall();
        wakeWorkers();
    }
}

bool GameServer::isReady(std::string& report)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // All three must hold: the core was started and not told to stop taking players, the loop
    // exists, and its listening socket still accepts. After stopTakingPlayers the report begins
    // "not ready" although the loop runs on.
    const bool ready = m_ready && m_loop && !m_loop->acceptEnded();
    report = ready ? "ready\n" : "not ready\n";
    if (m_cluster) {
        report += m_cluster->report();
    }
    return ready;
}

std::size_t GameServer::openConnections()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections ? m_connections->openCount() : 0;
}
