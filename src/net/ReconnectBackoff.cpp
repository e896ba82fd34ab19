/*
 * Doubles the wait with each counted try up to a ceiling, then adds a random extra on top of the
 * capped value.
 */
#include "net/ReconnectBackoff.h"

#include "util/Random.h"

#include <algorithm>

ReconnectBackoff::ReconnectBackoff(Duration first, Duration longest)
    : m_first(first), m_longest(std::max(first, longest))
{
}

ReconnectBackoff::Duration ReconnectBackoff::baseDelay(int tries) const
{
    Duration delay = m_first;
    // Stopping at the ceiling keeps a high try count from overflowing: with the defaults, 3 tries
    // give 8000 ms and 4 or more give 16000.
    for (int i = 0; i < tries && delay < m_longest; ++i) {
        delay *= 2;
    }
    return std::min(delay, m_longest);
}

ReconnectBackoff::Duration ReconnectBackoff::next()
{
    const Duration base = baseDelay(m_tries);
    ++m_tries;
    const long quarter = static_cast<long>(base.count() / 4);
    return base + Duration(quarter > 0 ? Random::below(quarter + 1) : 0);
}
