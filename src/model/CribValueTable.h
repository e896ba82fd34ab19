#pragma once

#include <array>

// Expected points of a crib by the two cards one seat throws into it: one figure for the dealer's
// own crib and one for the opponent's, keyed by the two ranks and whether the cards share a suit.
// The shipped figures come from CribValues.inc, made by the crib-table tool (see there).
class CribValueTable {
public:
    // The expected crib of two thrown card ids (1-52) when the thrower deals or does not.
    double value(int cardA, int cardB, bool dealer) const;
    // Ranks 1-13 in either order; suited is ignored for two cards of one rank.
    void set(int rankA, int rankB, bool suited, bool dealer, double points);
    double get(int rankA, int rankB, bool suited, bool dealer) const;

    static const CribValueTable& shipped();

private:
    static int index(int rankA, int rankB, bool suited, bool dealer);

    std::array<double, 2 * 13 * 13 * 2> m_points{};
};
