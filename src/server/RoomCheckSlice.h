#pragma once

#include <chrono>
#include <cstddef>

// How many of a round's room checks one pass of the loop takes. Every answer of a pass waits
// behind its slice, and one computer player's decision can take a millisecond or more, so a
// slice checks a few rooms and stops early once it has used its time budget; the round goes on in
// the passes right after, and a burst of decisions spreads over them. The budget is on the
// steady clock: the game clock only tells whole seconds.
class RoomCheckSlice {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    struct Limits {
        // Rooms a slice checks at most.
        std::size_t rooms = 16;
        // A slice checks no further room once this much went since it began.
        std::chrono::microseconds budget{1000};
    };

    void setLimits(const Limits& limits) { m_limits = limits; }

    void begin(TimePoint now) { m_start = now; }
    // Whether the slice checks another room after `checked` of them. The first room is always
    // checked, so every pass gets the round on.
    bool another(std::size_t checked, TimePoint now) const
    {
        return checked == 0 || (checked < m_limits.rooms && now - m_start < m_limits.budget);
    }

private:
    Limits m_limits;
    TimePoint m_start{};
};
