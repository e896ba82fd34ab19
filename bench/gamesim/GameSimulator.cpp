/*
 * Runs a batch of computer-only games in one loop over many tables, with the random source seeded
 * and the clock moved by hand. Each turn moves the clock on by one second and gives every room its
 * check, then shows the room first to the match recorder, if there is one, and then to the rule
 * checker. That order matters, because the checker empties the score lines that the recorder
 * reads.
 */
#include "GameSimulator.h"

#include "GameChecker.h"
#include "server/GameRoom.h"
#include "server/ServerMetrics.h"
#include "util/Clock.h"
#include "util/Random.h"

#include <memory>

namespace {

// Enough to show what went wrong without burying it.
constexpr std::size_t kMostViolations = 20;

struct Table {
    std::unique_ptr<GameRoom> room;
    GameChecker checker{true};
    // Holds a reference to the room, so it is declared after the room and destroyed before it.
    std::unique_ptr<MatchRecorder> match;
};

}

SimResult GameSimulator::run(const SimOptions& options)
{
    Random::seed(options.seed);
    Clock::setManual(1'000'000);
    const time_t start = Clock::now();

    // The computer players play as a server's would by default.
    const LobbySettings settings;
    std::vector<Table> tables(static_cast<std::size_t>(options.rooms > 0 ? options.rooms : 1));
    int roomId = 1;
    for (Table& table : tables) {
        table.room = std::make_unique<GameRoom>(2, true, settings, ServerMetrics::instance());
        table.room->setRoomId(roomId++);
        if (options.levelA || options.levelB) {
            table.match = std::make_unique<MatchRecorder>(*table.room, options.levelA.value_or(BotLevel::NORMAL),
                                                          options.levelB.value_or(BotLevel::NORMAL));
        }
        table.room->startGame();
        table.checker.observe(*table.room, true);
    }

    SimResult result;
    // No fair game lasts this long; a stuck table must not hold the run forever.
    const long secondsAllowed = 30000L * (options.games / static_cast<long>(tables.size()) + 2);
    auto finished = [&] {
        int games = 0;
        for (const Table& table : tables) {
            games += table.checker.gamesFinished();
        }
        return games;
    };
    int games = 0;
    while (games < options.games) {
        Clock::advance(1);
        for (Table& table : tables) {
            // Read before the check, since the check may move the room on to another stage.
            const int stageBefore = table.room->getCurrentGameState()->getGameStage();
            const bool changed = table.room->periodicCheck();
            ++result.roomChecks;
            if (table.match) {
                table.match->observe(stageBefore);
            }
            table.checker.observe(*table.room, changed);
        }
        // Counted after a full round of tables, so the total can pass the number asked for when
        // several games end in the same second.
        games = finished();
        std::size_t violations = 0;
        for (const Table& table : tables) {
            violations += table.checker.violations().size();
        }
        // With 1000 games in 50 rooms the time limit is 30000 * (20 + 2) = 660000 virtual seconds.
        if (violations >= kMostViolations || Clock::now() - start > secondsAllowed) {
            break;
        }
    }

    result.games = games;
    result.virtualSeconds = Clock::now() - start;
    for (const Table& table : tables) {
        result.deals += table.checker.dealsInFinishedGames();
        if (table.match) {
            result.match.add(table.match->totals());
        }
        for (const std::string& v : table.checker.violations()) {
            result.violations.push_back("room " + std::to_string(table.room->m_roomId) + ", " + v);
        }
    }
    // A run cut short, by broken rules or by the time limit, adds a violation of its own.
    if (games < options.games) {
        result.violations.push_back("only " + std::to_string(games) + " of " + std::to_string(options.games) +
                                    " games finished in " + std::to_string(result.virtualSeconds) +
                                    " virtual seconds");
    }
    Clock::useSystem();
    return result;
}
