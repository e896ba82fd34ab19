#include "server/ServerMain.h"

#include "server/AdminToken.h"
#include "server/GameServer.h"
#include "records/SqliteError.h"
#include "server/RecordWriter.h"
#include "server/ServerMetrics.h"
#include "server/LogLines.h"
#include "server/ServerConfig.h"
#include "server/SettingsReload.h"
#include "server/RedisSnapshotStore.h"
#include "server/SnapshotKeeper.h"
#include "util/ProgramOptions.h"
#include "util/ProgramPaths.h"
#include "util/ServerLog.h"
#include "util/ServiceNotify.h"
#include "util/Version.h"
#include "webdoor/WebDoor.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const char* const kConfigFile = "serverconfig.conf";

// The installed configuration, for a server started without one in its working directory.
std::string installedConfigPath()
{
    // Joined without a separator, so configFolder has to return a path that ends in one.
    return ProgramPaths::configFolder(ProgramPaths::programFolder()) + kConfigFile;
}

std::string defaultConfigPath()
{
    // The installed file is chosen only when the working directory has none and the installed one
    // exists. With neither present the plain name is returned, and load() then reports on that.
    const std::string installed = installedConfigPath();
    return access(kConfigFile, F_OK) != 0 && access(installed.c_str(), F_OK) == 0 ? installed : kConfigFile;
}

// Every connection costs a descriptor; max_connections can only be reached with room for them.
void raiseOpenFileLimit()
{
    rlimit limit{};
    // Raises the soft limit to the hard one, which needs no privilege. A failure is ignored: the
    // server runs on with the limit it has.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// The file is read here once; the server core parses the same content again from memory.
ConfigLoadResult loadOnce(ServerConfig& config, const std::string& path)
{
    config.setConfigFilePath(path);
    config.m_preloadedData.reset();
    if (std::optional<std::string> content = config.getFileData(path, "r", nullptr)) {
        config.setPreloadedData(*content);
    }
    return config.load();
}

void reportFaults(const ConfigLoadResult& loaded)
{
    for (const std::string& fault : loaded.faults) {
        ServerLog::log(LOGLEVEL_ERROR, "cribbage-server: " + fault);
    }
}

// How long a stopping server waits for its clients to take what is queued for them.
constexpr std::chrono::seconds kDrainBound{2};

// Set by "/die" before it raises SIGTERM, so the log says who asked.
std::atomic<bool> g_dieAsked{false};

// How long the stop waits for the room snapshots to be written; systemd allows ten seconds.
constexpr std::chrono::milliseconds kSnapshotFlushLimit{5000};

// The one way the stand-alone server stops (SIGINT, SIGTERM, "/die", a lost port): no new client is
// let in, every table is told, what is queued goes out (for a short while at most), the browsers'
// port closes, the core ends, `beforeExit` runs, and the admin interface goes last.
void stop(GameServer* server, std::unique_ptr<WebDoor>& web, const std::vector<GameServer::StopStep>& beforeExit)
{
    ServiceNotify::send("STOPPING=1");
    // A balancer's health check sees the server go before the players are told.
    server->stopTakingPlayers();
    const int rooms = server->beginStopping();
    ServerLog::log(LOGLEVEL_INFO, std::string("Stopping") + (g_dieAsked ? " (asked by /die)" : "") + ": " +
                                      std::to_string(rooms) + (rooms == 1 ? " room" : " rooms") + " told");
    const auto until = std::chrono::steady_clock::now() + kDrainBound;
    while (!server->outputWritten() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!server->outputWritten()) {
        ServerLog::log(LOGLEVEL_INFO, "Stopping: some clients had not taken what was queued for them within 2 s");
    }
    web.reset();
    server->stopServer(beforeExit);
    server->onLobbyMade(nullptr);
    server->stopHttpInterface();
    std::fflush(stdout);
}

// The web port, when the settings name one: the browser site and the WebSocket, whose players
// join the same lobby as everybody else. Null when none is asked for or it cannot be opened.
std::unique_ptr<WebDoor> openWebPort(const ServerConfig& config, GameServer& server)
{
    if (config.m_webListenPort == 0) {
        return nullptr;
    }
    WebDoorSettings settings;
    settings.address = config.m_webListenAddress;
    settings.port = config.m_webListenPort;
    settings.root = config.m_webRoot.empty() ? ProgramPaths::siteFolder(ProgramPaths::programFolder()) : config.m_webRoot;
    settings.allowedOrigins = config.m_webAllowedOrigins;
    settings.maxConnections = config.m_maxConnections;
    auto door = std::make_unique<WebDoor>(settings, [&server](std::shared_ptr<ByteStream> stream, const std::string& address) {
        server.adoptStream(std::move(stream), address);
    });
    return door->start() ? std::move(door) : nullptr;
}

// Makes this run's admin token and writes it where the operator can read it; false when the system
// gave no randomness for it.
bool makeAdminToken(ServerConfig& config)
{
    const std::optional<std::string> token = AdminToken::make();
    if (!token) {
        ServerLog::log(LOGLEVEL_ERROR, "No admin token: the system gave no random bytes for one");
        return false;
    }
    config.m_adminToken = *token;
    const std::string path = AdminToken::filePath();
    if (const std::optional<std::string> fault = AdminToken::writeFile(path, *token)) {
        // The interface still asks for the token, so it stays closed rather than open.
        ServerLog::log(LOGLEVEL_ERROR, "Admin token could not be written to " + path + ": " + *fault +
                                           "; the admin interface refuses every request");
    } else {
        ServerLog::log(LOGLEVEL_INFO, "Admin token for this run written to " + path +
                                          " (send it as the header X-Admin-Token)");
    }
    return true;
}

// The records named by records_database, or none when it is empty. A file that is not a database,
// cannot be written or comes from a newer program stops the server (status 2): playing on without
// them would lose every record.
bool openRecords(const ServerConfig& config, std::unique_ptr<RecordWriter>& records)
{
    if (config.m_recordsDatabase.empty()) {
        ServerLog::log(LOGLEVEL_INFO, "records: none kept (records_database is empty)");
        return true;
    }
    try {
        records = std::make_unique<RecordWriter>(config.m_recordsDatabase, ServerMetrics::instance());
    } catch (const SqliteError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "cribbage-server: records_database %s cannot be used: %s\n",
                     config.m_recordsDatabase.c_str(), e.what());
        return false;
    }
    ServerLog::log(LOGLEVEL_INFO, "records: kept in " + config.m_recordsDatabase);
    return true;
}

} // namespace

int runStandaloneServer(int argc, char** argv)
{
    std::string configPath;
    ProgramOptions options("cribbage-server", "[--config PATH]",
                           "Runs the cribbage game server until it receives SIGINT or SIGTERM or an admin /die; SIGHUP\n"
                           "reads the configuration again. The log goes to standard error.");
    options.text("--config", "PATH",
                 "the configuration file (default: serverconfig.conf in the working directory, else " +
                     installedConfigPath() + ")",
                 configPath);
    options.epilogue("Exits with 0 after SIGINT, SIGTERM or /die, 1 when a port or the room snapshots' file cannot\n"
                     "be opened or a port is lost, and 2 for a bad argument or a fault in the configuration, which\n"
                     "is named with its file, line and key, or a records database that cannot be used. The tables of\n"
                     "the last run go on where they were: the server restores them from snapshot_database at start.");
    if (const std::optional<int> status = options.parse(argc, argv)) {
        return *status;
    }
    if (configPath.empty()) {
        configPath = defaultConfigPath();
    }

    raiseOpenFileLimit();
    ServerConfig& config = ServerConfig::getInst();
    const ConfigLoadResult loaded = loadOnce(config, configPath);
    if (!loaded.ok) {
        std::fflush(stdout);
        reportFaults(loaded);
        return 2;
    }
    // A server of a cluster is known by its address, which names its rooms in Redis: a port
    // drawn at each start would leave its rooms behind at every restart.
    if (!config.m_clusterRedis.empty() && config.m_gameServerPort == 0 && config.m_clusterAddress.empty()) {
        std::fprintf(stderr, "cribbage-server: %s: cluster_redis needs a game_server_port other than 0, or a "
                             "cluster_address\n",
                     configPath.c_str());
        return 2;
    }

    // Blocked before any thread starts, so every thread inherits the mask and only the wait below
    // takes these signals.
    sigset_t handled;
    sigemptyset(&handled);
    sigaddset(&handled, SIGINT);
    sigaddset(&handled, SIGTERM);
    sigaddset(&handled, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &handled, nullptr);

    // Declared before the server's use of them, so they outlive it: their writer finishes what is
    // queued after the server has stopped.
    std::unique_ptr<RecordWriter> records;
    if (!openRecords(config, records)) {
        return 2;
    }
    GameServer* server = GameServer::inst();
    server->useRecords(records.get());
    // The admin interface can end the server and speak to every table: it is never open to
    // whoever reaches its port. Without a configured token the server makes one for this run.
    const bool madeToken = config.m_adminToken.empty();
    if (madeToken && !makeAdminToken(config)) {
        return 1;
    }
    // Steps of the stop, once the loop has ended, before the core is freed: stores write out here.
    std::vector<GameServer::StopStep> beforeExit;
    // "/die" stops the server as SIGTERM does; the signal wakes the wait below.
    server->setStopRequest([] {
        g_dieAsked = true;
        kill(getpid(), SIGTERM);
    });
    // Before the game port opens: the rooms of the last run are there before any of their people,
    // and the stop writes out the last of their snapshots.
    std::unique_ptr<SnapshotKeeper> snapshots;
    // In a cluster the rooms are kept in its Redis, where the others can take them over.
    const std::optional<ClusterSettings> cluster = clusterSettingsOf(config, config.m_gameServerPort);
    if (cluster || !config.m_snapshotDatabase.empty()) {
        std::string fault;
        snapshots = cluster ? SnapshotKeeper::open(std::make_unique<RedisSnapshotStore>(*cluster), fault)
                            : SnapshotKeeper::openFile(config.m_snapshotDatabase, fault);
        if (!snapshots) {
            ServerLog::log(LOGLEVEL_ERROR, "Room snapshots cannot be kept: " + fault +
                                               (cluster ? " (is Redis at " + cluster->redis.text() + " running?)"
                                                        : std::string(" (snapshot_database= keeps none)")));
            return 1;
        }
        server->onLobbyMade([keeper = snapshots.get()](Lobby& lobby) { keeper->prepare(lobby); });
        beforeExit.push_back([keeper = snapshots.get()] {
            if (!keeper->flush(kSnapshotFlushLimit)) {
                ServerLog::log(LOGLEVEL_ERROR, "Room snapshots not all written before the stop: " + keeper->storeName());
            }
            const SnapshotWriter::Counts counts = keeper->writer().counts();
            ServerLog::log(LOGLEVEL_INFO, "Room snapshots of this run: " + std::to_string(counts.written) +
                                              " written, " + std::to_string(counts.replaced) +
                                              " replaced by a newer one first, " +
                                              std::to_string(counts.failedBatches) + " batches failed");
        });
    }
    std::unique_ptr<WebDoor> web;
    if (!server->startServer(false).ok() || (config.m_webListenPort != 0 && !(web = openWebPort(config, *server)))) {
        server->stopServer();
        server->onLobbyMade(nullptr);
        server->stopHttpInterface();
        return 1;
    }
    // Both ports listen: a Type=notify unit counts the service as started only now.
    ServiceNotify::send("READY=1");
    const timespec pollInterval{1, 0};
    while (true) {
        const int signal = sigtimedwait(&handled, nullptr, &pollInterval);
        if (signal == SIGHUP) {
            SettingsReload::run(config, *server, madeToken);
            continue;
        }
        if (signal == SIGINT || signal == SIGTERM) {
            stop(server, web, beforeExit);
            return 0;
        }
        if (server->acceptLoopEnded()) {
            stop(server, web, beforeExit);
            return 1;
        }
    }
}

