#pragma once

#include "model/ShowOdds.h"

#include <array>
#include <vector>

// The chance of winning a game between two experts from any two scores at the start of a deal, by
// who deals: worked out deal by deal backwards from 121, each deal made of the pegging (as two
// experts peg, PegOdds.inc), the non-dealer's hand, then the dealer's hand and crib (ShowOdds).
// The master reads it to weigh points by what they do for its chance of winning.
class WinOdds {
public:
    static constexpr int GOAL = 121;
    // Pegging figures stop here; the odd deal that pegs more counts as this many.
    static constexpr int MOST_PEGGED = 15;
    using Pegging = std::array<std::array<double, MOST_PEGGED + 1>, MOST_PEGGED + 1>;

    // `pegging[p][d]`: the chance that the non-dealer pegs p and the dealer d in a deal.
    WinOdds(const ShowOdds& shows, const Pegging& pegging);

    // The chance that a seat at `me` wins against one at `them` from the start of a deal it deals
    // (or not); 1 once it has 121, 0 once the opponent has.
    double atDeal(int me, int them, bool iDeal) const;
    // The same once this deal's pegging is over and only the shows are left: `myShow` is this seat's
    // own hand, known to it; the opponent's hand, when not given (-1), and the crib are as the
    // expert keeps and throws.
    double afterPegging(int me, int them, bool iDeal, int myShow, int theirShow = -1) const;

    static const WinOdds& shipped();

private:
    // The chance that the non-dealer wins, from the start of a deal at these scores (both under 121).
    double& pone(int p, int d) { return m_pone[static_cast<std::size_t>(p * GOAL + d)]; }
    double pone(int p, int d) const { return m_pone[static_cast<std::size_t>(p * GOAL + d)]; }
    // The non-dealer's chance once the pegging is over and only the dealer's hand and crib remain
    // to count (the non-dealer's hand counted).
    double beforeDealerShow(int p, int d) const;

    const ShowOdds& m_shows;
    std::vector<double> m_pone;
    std::vector<double> m_beforeDealerShow;
};
