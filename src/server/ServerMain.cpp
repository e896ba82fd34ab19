#include "server/ServerMain.h"

#include "server/AdminToken.h"
#include "server/GameServer.h"
#include "server/LogLines.h"
#include "server/ServerConfig.h"
#include "server/RedisSnapshotStore.h"
#include "server/SnapshotKeeper.h"
#include "util/ProgramOptions.h"
#include "util/ProgramPaths.h"
#include "util/ServerLog.h"
#include "util/ServiceNotify.h"
#include "util/Version.h"
#include "webdoor/WebDoor.h"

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
    return ProgramPaths::configFolder(ProgramPaths::programFolder()) + kConfigFile;
}

std::string defaultConfigPath()
{
    const std::string installed = installedConfigPath();
    return access(kConfigFile, F_OK) != 0 && access(installed.c_str(), F_OK) == 0 ? installed : kConfigFile;
}

// Every connection costs a descriptor; max_connections can only be reached with room for them.
void raiseOpenFileLimit()
{
    rlimit limit{};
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
        std::fprintf(stderr, "cribbage-server: %s\n", fault.c_str());
    }
}

long long monotonicMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// SIGHUP: the file is read again, as strictly as at start. A faulty file changes nothing; otherwise
// the settings a running server can take are applied and every other change is named, since it
// waits for a restart.
// `madeToken`: the admin token is the one made at start, which a file without one keeps.
void reloadSettings(ServerConfig& config, GameServer& server, bool madeToken)
{
    ServiceNotify::send("RELOADING=1\nMONOTONIC_USEC=" + std::to_string(monotonicMicroseconds()));
    ServerConfig fresh = config;
    fresh.m_preloadedData.reset();
    const ConfigLoadResult loaded = fresh.load();
    if (madeToken && fresh.m_adminToken.empty()) {
        fresh.m_adminToken = config.m_adminToken;
    }
    if (!loaded.ok) {
        for (const std::string& fault : loaded.faults) {
            ServerLog::log(LOGLEVEL_ERROR, "reload: " + fault);
        }
        ServerLog::log(LOGLEVEL_ERROR, "reload: the settings stay as they were");
    } else {
        // The new log level first, so that it decides what the lines below show.
        std::vector<std::string> lines;
        for (const ServerSetting& setting : ServerConfig::settings()) {
            const std::string now = setting.get(fresh);
            if (now == setting.get(config)) {
                continue;
            }
            if (setting.appliedOnReload) {
                setting.set(config, now);
                lines.push_back(std::string("reload: ") + setting.key + " is now " + (setting.secret ? "set" : now));
            } else {
                lines.push_back(std::string("reload: ") + setting.key + " changed; it takes effect at the next start");
            }
        }
        ServerLog::setLogLevel(config.m_serverLogLevel);
        server.useSettings(config);
        for (const std::string& line : lines) {
            ServerLog::log(LOGLEVEL_INFO, line);
        }
        const size_t changed = lines.size();
        ServerLog::log(LOGLEVEL_INFO, "reload: " + config.m_configFilePath + " read; settings changed: " +
                                          std::to_string(changed));
    }
    ServiceNotify::send("READY=1");
}

// How long the tables have to hear that the server restarts before their connections close.
constexpr std::chrono::milliseconds kNoticeTime{250};
// How long the stop waits for the room snapshots to be written; systemd allows ten seconds.
constexpr std::chrono::milliseconds kSnapshotFlushLimit{5000};

void stop(GameServer* server, std::unique_ptr<WebDoor>& web, SnapshotKeeper* snapshots)
{
    ServiceNotify::send("STOPPING=1");
    server->stopTakingPlayers();
    if (snapshots != nullptr) {
        // The games are kept: every table hears that they go on, while its connections still
        // take the line.
        server->broadcastChatInAllRooms(LogLines::kRestartNotice);
        std::this_thread::sleep_for(kNoticeTime);
    }
    // The browsers first, so none of them is left talking to a server that has stopped.
    web.reset();
    if (snapshots != nullptr && !snapshots->flush(kSnapshotFlushLimit)) {
        ServerLog::log(LOGLEVEL_ERROR, "Room snapshots not all written before the stop: " + snapshots->storeName());
    }
    server->stopServer();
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

} // namespace

int runStandaloneServer(int argc, char** argv)
{
    std::string configPath;
    ProgramOptions options("cribbage-server", "[--config PATH]",
                           "Runs the cribbage game server until it receives SIGINT or SIGTERM; SIGHUP reads the\n"
                           "configuration again.");
    options.text("--config", "PATH",
                 "the configuration file (default: serverconfig.conf in the working directory, else " +
                     installedConfigPath() + ")",
                 configPath);
    options.epilogue("Exits with 0 after SIGINT or SIGTERM, 1 when a port or the room snapshots' file cannot be\n"
                     "opened or a port is lost, and 2 for a bad argument or a fault in the configuration, which is\n"
                     "named with its file, line and key. The tables of the last run go on where they were: the\n"
                     "server restores them from snapshot_database at start.");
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

    GameServer* server = GameServer::inst();
    // The admin interface can end the server and speak to every table: it is never open to
    // whoever reaches its port. Without a configured token the server makes one for this run.
    const bool madeToken = config.m_adminToken.empty();
    if (madeToken && !makeAdminToken(config)) {
        return 1;
    }
    // Before the game port opens: the rooms of the last run are there before any of their people.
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
            reloadSettings(config, *server, madeToken);
            continue;
        }
        if (signal == SIGINT || signal == SIGTERM) {
            stop(server, web, snapshots.get());
            return 0;
        }
        if (server->acceptLoopEnded()) {
            stop(server, web, snapshots.get());
            return 1;
        }
    }
}

