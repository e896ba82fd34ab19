#pragma once

#include <array>

// How often a show reaches a number of points, for hands and cribs as the expert player keeps and
// throws them. The expert reads it near the end of a game, where the chance of reaching 121 counts
// rather than the average. The shipped figures come from ShowOdds.inc, made by the crib-table tool.
class ShowOdds {
public:
    enum Kind { PONE_HAND = 0, DEALER_HAND = 1, CRIB = 2, DEALER_HAND_AND_CRIB = 3 };
    static constexpr int MOST_POINTS = 58;

    // The chance that a show of this kind makes at least the points; 1 for points of 0 or less.
    double atLeast(Kind kind, int points) const;
    double exactly(Kind kind, int points) const;
    double mean(Kind kind) const;
    void set(Kind kind, int points, double chance);

    static const ShowOdds& shipped();

private:
    std::array<std::array<double, MOST_POINTS + 1>, 4> m_chance{};
    // Kept up to date by set(): the chance of at least each number of points, and the average.
    std::array<std::array<double, MOST_POINTS + 2>, 4> m_atLeast{};
    std::array<double, 4> m_mean{};
};
