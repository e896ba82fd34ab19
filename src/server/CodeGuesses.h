#pragma once

#include <ctime>

// How many codes that led nowhere one connection gave: after kMisses in a window of kWindowSeconds
// it may give none until that window is over, so nobody can try codes until one fits.
class CodeGuesses {
public:
    static constexpr int kMisses = 5;
    static constexpr time_t kWindowSeconds = 60;

    // Seconds before another code may be tried; 0 when one may be now.
    int waitLeft(time_t now) const
    {
        return m_misses >= kMisses && now < m_windowStart + kWindowSeconds
                   ? static_cast<int>(m_windowStart + kWindowSeconds - now)
                   : 0;
    }
    // Counts a code that led nowhere; true when that one used up the allowance.
    bool miss(time_t now)
    {
        if (now >= m_windowStart + kWindowSeconds) {
            m_windowStart = now;
            m_misses = 0;
        }
        return ++m_misses == kMisses;
    }

private:
    time_t m_windowStart = 0;
    int m_misses = 0;
};
