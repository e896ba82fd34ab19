#pragma once

#include <chrono>

// How long a client waits before each try to reconnect: the first try comes after `first`, each
// later one waits twice as long as the one before, never more than `longest`, and a random part of
// up to a quarter more, so that the clients of a server that went down do not all come back in the
// same instant.
class ReconnectBackoff {
public:
    using Duration = std::chrono::milliseconds;

    static constexpr Duration kFirst{1000};
    static constexpr Duration kLongest{16000};

    explicit ReconnectBackoff(Duration first = kFirst, Duration longest = kLongest);

    // The wait before the next try, counting it as made.
    Duration next();
    // A connection came up: the next loss starts again from the first wait.
    void reset() { m_tries = 0; }
    int tries() const { return m_tries; }

    // The wait before try `tries` (0 for the first), without the random part.
    Duration baseDelay(int tries) const;

private:
    Duration m_first;
    Duration m_longest;
    int m_tries = 0;
};
