#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

// A round over many rooms or clients spread over the second it begins in: each id falls due at
// its own offset after the round's start, so the work of a second is not crowded at its top. The
// offsets stay in the first half of the second, leaving the rest for a round that runs behind
// (one that ends in the next second looked at its last rooms' timers a second late). Each id
// keeps its offset from round to round, so its whole-second timings stay as they were; on a
// clock that stands still between a test's steps there is nothing to spread, and every id is due
// at once.
class SpreadRound {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds kSpread{500};

    // Where an id falls in the second: a fixed stride, so neighbouring ids lie far apart.
    static std::chrono::milliseconds offsetOf(int id)
    {
        const long long n = static_cast<long long>(id) * 317 % kSpread.count();
        return std::chrono::milliseconds(n < 0 ? n + kSpread.count() : n);
    }

    // When the wall clock's current second began, on the steady clock: the game clock's seconds
    // turn with the wall clock's, so a round of this second is spread from there.
    static Clock::time_point secondStart()
    {
        const auto wall = std::chrono::system_clock::now().time_since_epoch();
        return Clock::now() - (wall - std::chrono::duration_cast<std::chrono::seconds>(wall));
    }

    void begin(std::vector<int> ids, Clock::time_point start, bool spread)
    {
        m_ids = std::move(ids);
        m_next = 0;
        m_start = start;
        m_spread = spread;
        if (m_spread) {
            std::stable_sort(m_ids.begin(), m_ids.end(), [](int a, int b) { return offsetOf(a) < offsetOf(b); });
        }
    }
    bool done() const { return m_next >= m_ids.size(); }
    // The next id if it is due by `now`.
    bool due(Clock::time_point now) const { return !done() && dueAt() <= now; }
    int take() { return m_ids[m_next++]; }
    // When the next id falls due; only while not done.
    Clock::time_point dueAt() const { return m_spread ? m_start + offsetOf(m_ids[m_next]) : m_start; }

private:
    std::vector<int> m_ids;
    std::size_t m_next = 0;
    Clock::time_point m_start{};
    bool m_spread = false;
};
