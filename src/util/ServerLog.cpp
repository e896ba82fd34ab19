/*
 * Prints a line when its level is at or below a shared atomic threshold, which starts at
 * LOGLEVEL_ERROR.
 */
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

bool ServerLog::enabled(int level)
{
    return level <= g_level.load(std::memory_order_relaxed);
}

void ServerLog::log(int level, const std::string& text)
{
    if (!enabled(level)) {
        return;
    }
    // Written by length, so a zero byte inside the text does not cut it short.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    // Standard output to a pipe or file is usually buffered; flushing makes the line appear at
    // once.
    std::fflush(stdout);
}

void ServerLog::log(int level, const char* text)
{
    if (!enabled(level)) {
        return;
    }
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
