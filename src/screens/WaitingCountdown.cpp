/*
 * Works out the time left from the stored start on each call, so nothing has to tick in between.
 */
#include "screens/WaitingCountdown.h"

#include <algorithm>

void WaitingCountdown::start(time_t now, int seconds)
{
    m_start = now;
    m_seconds = seconds;
}

int WaitingCountdown::secondsLeft(time_t now) const
{
    // A clock set back before the start counts as no time passed. Started at 100 with 20 seconds,
    // 103 leaves 17.
    const time_t passed = std::max<time_t>(0, now - m_start);
    return static_cast<int>(std::max<time_t>(0, static_cast<time_t>(m_seconds) - passed));
}

std::string WaitingCountdown::textAt(time_t now) const
{
    const int left = secondsLeft(now);
    if (left == 0) {
        return "Finding another player. Any moment now";
    }
    return "Finding another player. Expected time " + std::to_string(left) + (left == 1 ? " second" : " seconds");
}
