#pragma once

#include "model/DealShuffle.h"

#include <array>
#include <cmath>
#include <cstdint>

// How often each card lands at each place of the deck over many shuffles, and the chi-square test
// that every place is as likely for every card. The shuffle test and the shuffle bench share it.
class ShufflePositions {
public:
    void add(const DealShuffle::Deck& deck)
    {
        for (std::size_t place = 0; place < deck.size(); ++place) {
            ++m_counts[static_cast<std::size_t>(deck[place] - 1)][place];
        }
        ++m_shuffles;
    }

    struct Figure {
        double statistic;
        int degreesOfFreedom;
        // The chance of a statistic at least this large from a perfect shuffle.
        double pValue;
    };

    // Over the whole 52 x 52 table of cards by places. Each shuffle adds a permutation matrix,
    // whose cells vary together: the covariance of its 2704 cells is the doubly centred projection
    // (rank 51^2) over 51, so Pearson's sum is 52/51 times a chi-square with 51^2 degrees of
    // freedom (its mean is 52 x 51, not 51^2), and 51/52 of it is tested.
    Figure whole() const
    {
        double sum = 0.0;
        for (std::size_t card = 0; card < 52; ++card) {
            sum += rowSum(card);
        }
        const double statistic = sum * 51.0 / 52.0;
        return {statistic, 51 * 51, upperTail(statistic, 51 * 51)};
    }
    // One card over the 52 places: 51 degrees of freedom.
    Figure card(int id) const
    {
        const double sum = rowSum(static_cast<std::size_t>(id - 1));
        return {sum, 51, upperTail(sum, 51)};
    }
    std::uint64_t shuffles() const { return m_shuffles; }

    // The upper tail of the chi-square distribution with k degrees of freedom, by the
    // Wilson-Hilferty cube-root approximation (good to a few parts in a thousand from k = 50 on).
    static double upperTail(double x, int k)
    {
        const double kk = k;
        const double z = (std::cbrt(x / kk) - (1.0 - 2.0 / (9.0 * kk))) / std::sqrt(2.0 / (9.0 * kk));
        return 0.5 * std::erfc(z / std::sqrt(2.0));
    }

private:
    double rowSum(std::size_t card) const
    {
        const double expected = static_cast<double>(m_shuffles) / 52.0;
        double sum = 0.0;
        for (std::uint64_t count : m_counts[card]) {
            const double d = static_cast<double>(count) - expected;
            sum += d * d / expected;
        }
        return sum;
    }

    std::array<std::array<std::uint64_t, 52>, 52> m_counts{};
    std::uint64_t m_shuffles = 0;
};
