/*
 * Loads the settings into a copy and compares it with the live configuration, setting by setting,
 * as text. Differences that may apply now are written into the live object, which is then handed
 * to the core; log lines are collected meanwhile and written last.
 */
#include "server/SettingsReload.h"

#include "server/GameServer.h"
#include "server/ServerConfig.h"
#include "util/ServerLog.h"
#include "util/ServiceNotify.h"

#include <ctime>
#include <string>
#include <vector>

namespace {

// Widened before multiplying, so a narrow time_t cannot overflow: 12 s and 345678900 ns give
// 12345678.
long long monotonicMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

} // namespace

void SettingsReload::run(ServerConfig& config, GameServer& server, bool madeToken)
{
    ServiceNotify::send("RELOADING=1\nMONOTONIC_USEC=" + std::to_string(monotonicMicroseconds()));
    ServerConfig fresh = config;
    fresh.m_preloadedData.reset();
    const ConfigLoadResult loaded = fresh.load();
    // Without this, a file with no token would compare as a change to an empty one.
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
                // A secret setting's value stays out of the log; only "set" is shown.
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
    // Sent after a failed load too, since the service manager was told a reload had begun and
    // waits for its end.
    ServiceNotify::send("READY=1");
}
