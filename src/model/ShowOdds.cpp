/*
 * Answers probability questions about show points from per-kind tables, which set() fills and from
 * which it derives the tail sums and averages that the getters look up.
 */
#include "model/ShowOdds.h"

namespace {

// Rows follow the order of Kind, since shipped() casts the row index to it.
constexpr double kShipped[4][ShowOdds::MOST_POINTS + 1] = {
#include "model/ShowOdds.inc"
};

}

double ShowOdds::atLeast(Kind kind, int points) const
{
    if (points <= 0)
        return 1.0;
    return points > MOST_POINTS ? 0.0 : m_atLeast[kind][static_cast<std::size_t>(points)];
}

double ShowOdds::exactly(Kind kind, int points) const
{
    return points >= 0 && points <= MOST_POINTS ? m_chance[kind][static_cast<std::size_t>(points)] : 0.0;
}

double ShowOdds::mean(Kind kind) const
{
    return m_mean[kind];
}

void ShowOdds::set(Kind kind, int points, double chance)
{
    if (points < 0 || points > MOST_POINTS)
        return;
    m_chance[kind][static_cast<std::size_t>(points)] = chance;
    m_mean[kind] = 0;
    // Sums from the top down, starting from the extra last slot, which stays 0: chances of 0.1 at
    // 58 and 0.2 at 57 give 0.3 for at least 57.
    for (int p = MOST_POINTS; p >= 0; --p) {
        const auto i = static_cast<std::size_t>(p);
        m_atLeast[kind][i] = m_atLeast[kind][i + 1] + m_chance[kind][i];
        m_mean[kind] += p * m_chance[kind][i];
    }
}

const ShowOdds& ShowOdds::shipped()
{
    static const ShowOdds odds = [] {
        ShowOdds o;
        for (int k = 0; k < 4; ++k)
            for (int p = 0; p <= MOST_POINTS; ++p)
                o.set(static_cast<Kind>(k), p, kShipped[k][p]);
        return o;
    }();
    return odds;
}
