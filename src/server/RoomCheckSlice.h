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
        // Rooms a slice checks at most while its round keeps to its rooms' times.
        std::size_t rooms = 16;
        // A slice checks no further room once this much went since it began.
        std::chrono::microseconds budget{1000};
    };

    void setLimits(const Limits& limits) { m_limits = limits; }

    // A round that is this far behind its rooms' times catches up within the budget alone:
    // with the loop busy with messages, a few rooms a pass would not get thousands through
    // their half second.
    static constexpr std::chrono::milliseconds kBehind{100};

    void begin(TimePoint now, bool behind = false)
    {
        m_start = now;
        m_behind = behind;
    }
    // Whether the slice checks another room after `checked` of them. The first room is always
    // checked, so every pass gets the round on.
    bool another(std::size_t checked, TimePoint now) const
    {
        return checked == 0 || ((m_behind || checked < m_limits.rooms) && now - m_start < m_limits.budget);
    }

private:
    Limits m_limits;
    TimePoint m_start{};
    bool m_behind = false;
};
