#pragma once

#include <ctime>
#include <string>

// The waiting message while the server finds an opponent: the time still expected, counted down
// in whole seconds of the game clock, and a plain word once that time is used up.
class WaitingCountdown {
public:
    // From `now`, `seconds` are expected.
    void start(time_t now, int seconds);
    // Whole seconds still expected at `now`, never below 0.
    int secondsLeft(time_t now) const;
    // "Finding another player. Expected time 17 seconds", down to "... 1 second", then
    // "Finding another player. Any moment now".
    std::string textAt(time_t now) const;

private:
    time_t m_start = 0;
    int m_seconds = 0;
};
