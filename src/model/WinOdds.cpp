/*
 * Fills tables of the non-dealer's winning chance for every pair of scores below 121, then answers
 * questions from them. Tables are indexed with the non-dealer's score first. The deal passes to
 * the other seat after each deal, so the next deal's figure is looked up with the scores exchanged
 * and taken from 1. The object keeps a reference to the show odds, which must outlive it.
 */
#include "model/WinOdds.h"

#include <algorithm>

namespace {

constexpr WinOdds::Pegging kShippedPegging = {{
#include "model/PegOdds.inc"
}};

}

WinOdds::WinOdds(const ShowOdds& shows, const Pegging& pegging)
    : m_shows(shows), m_pone(static_cast<std::size_t>(GOAL * GOAL), 0.0),
      m_beforeDealerShow(static_cast<std::size_t>(GOAL * GOAL), 0.0)
{
    const double noPoints = pegging[0][0];
    // The non-dealer's chance once the pegging is over, both hands still to count.
    std::vector<double> afterPeg(static_cast<std::size_t>(GOAL * GOAL), 0.0);
    const auto at = [](int p, int d) { return static_cast<std::size_t>(p * GOAL + d); };
    // A deal always pegs at least the last card's point, so the start of a deal rests only on
    // figures of a greater sum of scores, and what follows the pegging on figures of the same sum
    // or greater: fill them from the highest sum down.
    for (int sum = 2 * (GOAL - 1); sum >= 0; --sum) {
        // These bounds keep both scores within 0 to 120: for a sum of 200, p runs from 80 to 120.
        const int lowest = std::max(0, sum - (GOAL - 1));
        const int highest = std::min(sum, GOAL - 1);
        for (int p = lowest; p <= highest; ++p) {
            const int d = sum - p;
            double win = 0;
            for (int pp = 0; pp <= MOST_PEGGED; ++pp) {
                for (int pd = 0; pd <= MOST_PEGGED; ++pd) {
                    const double chance = pegging[static_cast<std::size_t>(pp)][static_cast<std::size_t>(pd)];
                    // The pair 0-0 would read afterPeg at these same scores, which this pass fills
                    // only further down.
                    if (chance == 0 || (pp == 0 && pd == 0))
                        continue;
                    // Who gets there first within the pegging is not known here: the non-dealer,
                    // who lays first, is taken to.
                    if (p + pp >= GOAL)
                        win += chance;
                    else if (d + pd < GOAL)
                        win += chance * afterPeg[at(p + pp, d + pd)];
                }
            }
            // Leaving out 0-0 makes the other chances sum to less than 1, and the division scales
            // them back: with noPoints at 0.2, a win of 0.4 becomes 0.5. It needs noPoints below
            // 1.
            pone(p, d) = win / (1 - noPoints);
        }
        // With c at 0 this reads pone at the same sum, so it must follow the loop above.
        for (int p = lowest; p <= highest; ++p) {
            const int d = sum - p;
            double win = 0;
            // The loop stops where the dealer reaches 121, since those shows add nothing to the
            // non-dealer's chance.
            for (int c = 0; c <= ShowOdds::MOST_POINTS && d + c < GOAL; ++c)
                win += m_shows.exactly(ShowOdds::DEALER_HAND_AND_CRIB, c) * (1 - pone(d + c, p));
            m_beforeDealerShow[at(p, d)] = win;
        }
        // With h at 0 this reads the table just filled for the same sum, so it comes last.
        for (int p = lowest; p <= highest; ++p) {
            const int d = sum - p;
            double win = 0;
            for (int h = 0; h <= ShowOdds::MOST_POINTS; ++h)
                win += m_shows.exactly(ShowOdds::PONE_HAND, h) * (p + h >= GOAL ? 1.0 : beforeDealerShow(p + h, d));
            afterPeg[at(p, d)] = win;
        }
    }
}

double WinOdds::beforeDealerShow(int p, int d) const { return m_beforeDealerShow[static_cast<std::size_t>(p * GOAL + d)]; }

double WinOdds::afterPegging(int me, int them, bool iDeal, int myShow, int theirShow) const
{
    if (me >= GOAL)
        return 1.0;
    if (them >= GOAL)
        return 0.0;
    if (theirShow >= 0 && myShow >= 0) {
        // Both hands known: only the crib is left to chance.
        const int mine = me + myShow;
        const int theirs = them + theirShow;
        const int pone = iDeal ? theirs : mine;
        const int dealer = iDeal ? mine : theirs;
        // The non-dealer counts first, so this test precedes the dealer's: if both hands reach
        // 121, the non-dealer wins.
        if (pone >= GOAL)
            return iDeal ? 0.0 : 1.0;
        if (dealer >= GOAL)
            return iDeal ? 1.0 : 0.0;
        double poneWins = 0;
        for (int c = 0; c <= ShowOdds::MOST_POINTS && dealer + c < GOAL; ++c)
            poneWins += m_shows.exactly(ShowOdds::CRIB, c) * (1 - this->pone(dealer + c, pone));
        return iDeal ? 1 - poneWins : poneWins;
    }
    if (!iDeal) {
        // The non-dealer's known hand is simply added; a negative myShow averages over the
        // expert's hands instead.
        if (myShow >= 0)
            return me + myShow >= GOAL ? 1.0 : beforeDealerShow(me + myShow, them);
        double win = 0;
        for (int h = 0; h <= ShowOdds::MOST_POINTS; ++h) {
            const double chance = m_shows.exactly(ShowOdds::PONE_HAND, h);
            if (chance > 0)
                win += chance * (me + h >= GOAL ? 1.0 : beforeDealerShow(me + h, them));
        }
        return win;
    }
    double win = 0;
    // The opponent's hand is unknown and counts first, so a hand that takes it to 121 adds nothing
    // to this seat's chance.
    for (int h = 0; h <= ShowOdds::MOST_POINTS; ++h) {
        const double chance = m_shows.exactly(ShowOdds::PONE_HAND, h);
        if (chance == 0 || them + h >= GOAL)
            continue;
        const int mine = me + myShow;
        if (mine >= GOAL) {
            win += chance;
            continue;
        }
        // This seat's hand fell short, so the crib may still win; otherwise the next deal starts
        // with the opponent dealing.
        double fromCrib = 0;
        for (int c = 0; c <= ShowOdds::MOST_POINTS; ++c) {
            const double cribChance = m_shows.exactly(ShowOdds::CRIB, c);
            if (cribChance > 0)
                fromCrib += cribChance * (mine + c >= GOAL ? 1.0 : 1 - pone(them + h, mine + c));
        }
        win += chance * fromCrib;
    }
    return win;
}

double WinOdds::atDeal(int me, int them, bool iDeal) const
{
    if (me >= GOAL)
        return 1.0;
    if (them >= GOAL)
        return 0.0;
    return iDeal ? 1 - pone(them, me) : pone(me, them);
}

const WinOdds& WinOdds::shipped()
{
    // Built on the first call, which pays for filling the tables, and shared by later calls.
    static const WinOdds odds(ShowOdds::shipped(), kShippedPegging);
    return odds;
}
