/*
 * Serves either the system time or a stored counter, chosen by one atomic flag.
 */
#include "util/Clock.h"

#include <atomic>

namespace {
std::atomic<bool> g_manual{false};
std::atomic<time_t> g_now{0};
}

time_t Clock::now()
{
    return g_manual.load() ? g_now.load() : time(nullptr);
}

void Clock::setManual(time_t start)
{
    // The time is stored before the flag, so a reader that sees the flag newly set also sees this
    // start.
    g_now.store(start);
    g_manual.store(true);
}

void Clock::advance(time_t seconds)
{
    g_now.fetch_add(seconds);
}

void Clock::useSystem()
{
    g_manual.store(false);
}

bool Clock::isManual()
{
    return g_manual.load();
}
