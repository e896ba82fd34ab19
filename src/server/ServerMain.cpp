#include "server/ServerMain.h"

#include "server/AdminToken.h"
#include "server/GameServer.h"
#include "records/SqliteError.h"
#include "server/RecordWriter.h"
#include "server/ServerMetrics.h"
#include "server/ServerConfig.h"
#include "util/ProgramOptions.h"
#include "util/ProgramPaths.h"
#include "util/ServerLog.h"
#include "util/ServiceNotify.h"
#include "util/Version.h"
#include "webdoor/WebDoor.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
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

void stop(GameServer* server, std::unique_ptr<WebDoor>& web)
{
    ServiceNotify::send("STOPPING=1");
    // The browsers first, so none of them is left talking to a server that has stopped.
    web.reset();
    server->stopServer();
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
                           "Runs the cribbage game server until it receives SIGINT or SIGTERM; SIGHUP reads the\n"
                           "configuration again.");
    options.text("--config", "PATH",
                 "the configuration file (default: serverconfig.conf in the working directory, else " +
                     installedConfigPath() + ")",
                 configPath);
    options.epilogue("Exits with 0 after SIGINT or SIGTERM, 1 when a port cannot be opened or is lost, and 2 for\n"
                     "a bad argument or a fault in the configuration, which is named with its file, line and key,\n"
                     "or a records database that cannot be used.");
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
    std::unique_ptr<WebDoor> web;
    if (!server->startServer(false).ok() || (config.m_webListenPort != 0 && !(web = openWebPort(config, *server)))) {
        server->stopServer();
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
            stop(server, web);
            return 0;
        }
        if (server->acceptLoopEnded()) {
            stop(server, web);
            return 1;
        }
    }
}

