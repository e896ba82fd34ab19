#pragma once

#include "MatchRecorder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SimOptions {
    int games = 1000;
    int rooms = 50;
    std::uint64_t seed = 1;
    // A match between two levels: seat A of every room plays levelA, seat B levelB. Without them
    // the rooms' computer players play at the level rooms give them.
    std::optional<BotLevel> levelA;
    std::optional<BotLevel> levelB;
};

struct SimResult {
    int games = 0;
    long deals = 0;
    long virtualSeconds = 0;
    long roomChecks = 0;
    // Filled for a match only.
    MatchTotals match;
    std::vector<std::string> violations;
};

// Plays whole games between two computer players in many rooms at once, on the manual clock:
// every virtual second each room gets one periodic check, as the server gives it, and a
// GameChecker looks at it afterwards. Stops when the games are played or the rules broke.
class GameSimulator {
public:
    static SimResult run(const SimOptions& options);
};
