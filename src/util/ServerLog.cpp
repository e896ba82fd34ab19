#include "util/ServerLog.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<int> g_level{LOGLEVEL_ERROR};
}

void ServerLog::setLogLevel(int level)
{
    g_level.store(level);
}

int ServerLog::getLogLevel()
{
    return g_level.load();
}

void ServerLog::log(int level, const std::string& text)
{
    if (level > g_level.load()) {
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
