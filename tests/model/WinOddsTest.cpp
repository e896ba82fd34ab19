#include "model/WinOdds.h"

#include <gtest/gtest.h>

TEST(WinOdds, ChancesFromTheScoresAreSoundAndOrdered)
{
    const WinOdds& w = WinOdds::shipped();
    // A game decided already, and the two seats' chances of one deal adding up to one.
    EXPECT_EQ(w.atDeal(121, 100, false), 1.0);
    EXPECT_EQ(w.atDeal(100, 121, true), 0.0);
    for (int me : {0, 40, 90, 115})
        for (int them : {0, 60, 118})
            EXPECT_NEAR(w.atDeal(me, them, true) + w.atDeal(them, me, false), 1.0, 1e-9) << me << "-" << them;
    // Dealing the first deal is worth a few games in a hundred, not more.
    EXPECT_GT(w.atDeal(0, 0, true), 0.52);
    EXPECT_LT(w.atDeal(0, 0, true), 0.60);
    // More points never hurt, fewer for the opponent neither.
    for (bool iDeal : {false, true})
        for (int s = 0; s + 1 < WinOdds::GOAL; s += 7) {
            EXPECT_LE(w.atDeal(s, 60, iDeal), w.atDeal(s + 1, 60, iDeal) + 1e-12) << s;
            EXPECT_GE(w.atDeal(60, s, iDeal), w.atDeal(60, s + 1, iDeal) - 1e-12) << s;
        }
    // The non-dealer counts first: a known hand that takes it out wins, whatever the dealer holds.
    EXPECT_EQ(w.afterPegging(113, 120, false, 8), 1.0);
    EXPECT_LT(w.afterPegging(113, 120, false, 7), 0.05);
    // The dealer's own hand counts before its crib, but after the non-dealer's hand.
    EXPECT_LT(w.afterPegging(120, 120, true, 4), 1.0);
    EXPECT_GT(w.afterPegging(120, 100, true, 4), 0.99);
    // With the opponent's hand known too, only the crib is left to chance.
    EXPECT_EQ(w.afterPegging(100, 115, false, 10, 6), 0.0);
    EXPECT_EQ(w.afterPegging(115, 100, true, 6, 21), 0.0);
    EXPECT_EQ(w.afterPegging(115, 100, true, 6, 20), 1.0);
    const double cribToCome = w.afterPegging(100, 115, false, 10, 0);
    EXPECT_GT(cribToCome, 0.0);
    EXPECT_LT(cribToCome, 0.5);
    EXPECT_GT(w.afterPegging(100, 115, false, 10, 2), w.afterPegging(100, 115, false, 10, 4));
}
