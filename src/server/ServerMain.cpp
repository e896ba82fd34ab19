#include "server/ServerMain.h"

#include "server/GameServer.h"
#include "server/ServerConfig.h"
#include "util/ProgramPaths.h"
#include "util/Version.h"
#include "webdoor/WebDoor.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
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

void usage(std::FILE* out)
{
    std::fprintf(out,
                 "Usage: cribbage-server [--config PATH]\n"
                 "Runs the cribbage game server until it receives SIGINT or SIGTERM.\n"
                 "  --config PATH  the configuration file (default: serverconfig.conf in the working\n"
                 "                 directory, else the installed %s)\n"
                 "  --help         this text\n"
                 "  --version      the version\n",
                 installedConfigPath().c_str());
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
    auto door = std::make_unique<WebDoor>(settings, [&server](std::shared_ptr<ByteStream> stream) {
        server.adoptStream(std::move(stream));
    });
    return door->start() ? std::move(door) : nullptr;
}

} // namespace

int runStandaloneServer(int argc, char** argv)
{
    std::string configPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("cribbage-server %s\n", kCribVersion);
            return 0;
        }
        if (arg == "--config" && i + 1 < argc) {
            configPath = argv[++i];
            continue;
        }
        std::fprintf(stderr, "cribbage-server: unknown argument \"%s\"\n", arg.c_str());
        usage(stderr);
        return 2;
    }
    if (configPath.empty()) {
        configPath = defaultConfigPath();
    }

    raiseOpenFileLimit();
    ServerConfig& config = ServerConfig::getInst();
    config.setConfigFilePath(configPath);
    ConfigLoadResult loaded = config.load();
    if (!loaded.ok) {
        std::fflush(stdout);
        std::fprintf(stderr, "cribbage-server: %s\n", loaded.error.c_str());
        return 2;
    }

    // Blocked before any thread starts, so every thread inherits the mask and only the wait below
    // takes the two signals.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    GameServer* server = GameServer::inst();
    std::unique_ptr<WebDoor> web;
    if (!server->startServer(false).ok() || (config.m_webListenPort != 0 && !(web = openWebPort(config, *server)))) {
        server->stopServer();
        server->stopHttpInterface();
        return 1;
    }
    const timespec pollInterval{1, 0};
    while (true) {
        const int signal = sigtimedwait(&endSignals, nullptr, &pollInterval);
        if (signal == SIGINT || signal == SIGTERM) {
            web.reset();
            server->stopServer();
            server->stopHttpInterface();
            std::fflush(stdout);
            return 0;
        }
        if (server->acceptLoopEnded()) {
            web.reset();
            server->stopServer();
            server->stopHttpInterface();
            std::fflush(stdout);
            return 1;
        }
    }
}
