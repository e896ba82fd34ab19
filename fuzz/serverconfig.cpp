// Feeds arbitrary bytes to the settings reader as a file's content: it ends, a good file leaves
// every number within its range, a faulty one says so in a bounded report, and reading the same
// content twice gives the same settings.
#include "server/ServerConfig.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool inRange(int value, int minimum, int maximum)
{
    return value >= minimum && value <= maximum;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ServerConfig& config = ServerConfig::getInst();
    config.setConfigFilePath("fuzz.conf");
    config.setPreloadedData(std::string(reinterpret_cast<const char*>(data), size));
    const ConfigLoadResult first = config.load();
    if (first.ok != first.error.empty() || first.faults.size() > 21 || first.error.size() > 20000) {
        std::abort();
    }
    if (!inRange(config.m_gameServerPort, 0, 65535) || !inRange(config.m_httpListenPort, 0, 65535) ||
        !inRange(config.m_serverLogLevel, 0, 3) || config.m_maxConnections < 1 || config.m_turnTimeLimit < 0 ||
        config.m_discardTimeLimit < 0 || config.m_seatHoldSeconds < 0 || config.m_maxWaitTimeForOpponent < 0) {
        std::abort();
    }
    std::string before;
    for (const ServerSetting& s : ServerConfig::settings()) {
        before += s.get(config) + '\n';
    }
    const ConfigLoadResult second = config.load();
    std::string after;
    for (const ServerSetting& s : ServerConfig::settings()) {
        after += s.get(config) + '\n';
    }
    if (second.ok != first.ok || second.error != first.error || after != before) {
        std::abort();
    }
    return 0;
}
