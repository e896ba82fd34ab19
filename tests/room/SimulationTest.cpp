/*
 * Plays thirty games between computer players, spread over ten rooms and started from a fixed
 * seed, and fails with every rule violation the simulator collected listed in one message.
 */
#include "GameSimulator.h"

#include <gtest/gtest.h>

namespace {

TEST(Simulation, ThirtyGamesBetweenComputerPlayersKeepEveryRule)
{
    SimOptions options;
    options.games = 30;
    options.rooms = 10;
    options.seed = 3;
    const SimResult result = GameSimulator::run(options);
    std::string violations;
    for (const std::string& v : result.violations) {
        violations += v + "\n";
    }
    EXPECT_TRUE(result.violations.empty()) << violations;
    EXPECT_GE(result.games, 30);
    // A game to 121 takes several deals.
    EXPECT_GT(result.deals, 3L * result.games);
}

}
