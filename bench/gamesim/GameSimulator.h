#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SimOptions {
    int games = 1000;
    int rooms = 50;
    std::uint64_t seed = 1;
};

struct SimResult {
    int games = 0;
    long deals = 0;
    long virtualSeconds = 0;
    long roomChecks = 0;
    std::vector<std::string> violations;
};

// Plays whole games between two computer players in many rooms at once, on the manual clock:
// every virtual second each room gets one periodic check, as the server gives it, and a
// GameChecker looks at it afterwards. Stops when the games are played or the rules broke.
class GameSimulator {
public:
    static SimResult run(const SimOptions& options);
};
