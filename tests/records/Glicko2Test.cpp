/*
 * Checks the Glicko-2 rating update against known numbers: a published example, a period without
 * games, and one game between equal new players.
 */
#include "records/Glicko2.h"

#include <gtest/gtest.h>

#include <vector>

// Glickman's worked example: a 1500 player (deviation 200, volatility 0.06, tau 0.5) beats a 1400
// (30) and loses to a 1550 (100) and a 1700 (300).
TEST(Glicko2Test, MatchesThePublishedWorkedExample)
{
    const Glicko2Rating player{1500, 200, 0.06};
    const std::vector<Glicko2Game> games{{{1400, 30, 0.06}, 1.0}, {{1550, 100, 0.06}, 0.0}, {{1700, 300, 0.06}, 0.0}};
    const Glicko2Rating after = Glicko2::update(player, games, 0.5);
    EXPECT_NEAR(after.rating, 1464.06, 0.01);
    EXPECT_NEAR(after.deviation, 151.52, 0.01);
    EXPECT_NEAR(after.volatility, 0.05999, 0.00001);
}

TEST(Glicko2Test, APeriodWithoutGamesOnlyWidensTheDeviation)
{
    const Glicko2Rating player{1500, 200, 0.06};
    const Glicko2Rating after = Glicko2::update(player, {});
    EXPECT_DOUBLE_EQ(after.rating, 1500);
    // On the internal scale 200 is 200 / 173.7178 = 1.1513; the root of 1.1513² + 0.06² is 1.1529,
    // which scales back to 200.27.
    EXPECT_NEAR(after.deviation, 200.2714, 0.001);
    EXPECT_DOUBLE_EQ(after.volatility, 0.06);
}

TEST(Glicko2Test, AWinRaisesAndALossLowersNewPlayersAlike)
{
    // Against an equal the expected score is one half, so a win and a loss are off by the same
    // amount and must move the rating equally far.
    const Glicko2Rating fresh;
    const Glicko2Game won{fresh, 1.0};
    const Glicko2Game lost{fresh, 0.0};
    const Glicko2Rating winner = Glicko2::update(fresh, std::span(&won, 1));
    const Glicko2Rating loser = Glicko2::update(fresh, std::span(&lost, 1));
    EXPECT_GT(winner.rating, 1500);
    EXPECT_NEAR(winner.rating - 1500, 1500 - loser.rating, 1e-6);
    EXPECT_LT(winner.deviation, 350);
}
