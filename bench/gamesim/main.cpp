/*
 * Turns the command line into simulation options, runs the simulation once and prints what it
 * measured. The parser writes into local variables and, through small setters, straight into the
 * two optional levels. Giving either level makes the run a match and adds the match table to the
 * report. The exit status comes from the list of violations, so a script can tell a good run
 * without reading the text.
 */
#include "GameSimulator.h"
#include "util/ProgramOptions.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void printMatch(const SimOptions& options, const MatchTotals& m)
{
    const SideTotals& a = m.side[0];
    const SideTotals& b = m.side[1];
    // With 550 wins in 1000 games p is 0.55 and half is 1.96 * sqrt(0.55 * 0.45 / 1000), about
    // 0.031, so the interval printed is 51.9% - 58.1%. With no games both stay 0 and nothing is
    // divided by zero.
    const double n = static_cast<double>(m.games);
    const double p = n > 0 ? static_cast<double>(a.wins) / n : 0.0;
    // The normal approximation; at thousands of games it matches the exact interval to a tenth.
    const double half = n > 0 ? 1.96 * std::sqrt(p * (1 - p) / n) : 0.0;
    // One stands in for zero deals, so the averages below come out as 0 instead of a division by
    // zero.
    const double deals = m.deals > 0 ? static_cast<double>(m.deals) : 1.0;
    std::printf("match:                 level-a %s, level-b %s\n", botLevelName(options.levelA.value_or(BotLevel::NORMAL)),
                botLevelName(options.levelB.value_or(BotLevel::NORMAL)));
    std::printf("match games:           %ld\n", m.games);
    std::printf("level-a win rate: %.1f%%\n", 100 * p);
    std::printf("95%% interval:          %.1f%% - %.1f%%\n", 100 * (p - half), 100 * (p + half));
    std::printf("points per deal:       level-a  level-b\n");
    std::printf("  pegging              %7.3f  %7.3f\n", a.pegging / deals, b.pegging / deals);
    std::printf("  hand                 %7.3f  %7.3f\n", a.hand / deals, b.hand / deals);
    std::printf("  crib                 %7.3f  %7.3f\n", a.crib / deals, b.crib / deals);
    std::printf("  his heels            %7.3f  %7.3f\n", a.heels / deals, b.heels / deals);
    std::printf("  all                  %7.3f  %7.3f\n", (a.pegging + a.hand + a.crib + a.heels) / deals,
                (b.pegging + b.hand + b.crib + b.heels) / deals);
    std::printf("skunks:                level-a skunked level-b %ld times, level-b skunked level-a %ld times\n",
                a.skunks, b.skunks);
}

}

int main(int argc, char** argv)
{
    SimOptions options;
    // The parser fills these wide variables; the upper bounds given to it below for games and
    // rooms fit an int, so the casts after parsing lose nothing.
    long long games = options.games;
    long long rooms = options.rooms;
    long long seed = static_cast<long long>(options.seed);
    // Makes a setter for one level. It keeps a reference to the option, so options must outlive
    // the parser, and it returns false for a name that is no level.
    auto level = [](std::optional<BotLevel>& out) {
        return [&out](const std::string& name) {
            out = botLevelFromName(name);
            return out.has_value();
        };
    };
    ProgramOptions parser("gamesim", "[--games N] [--rooms N] [--seed N] [--level-a L --level-b L]",
                          "Plays whole games between two computer players in many rooms on a virtual clock, checks\n"
                          "every rule of the game after each room check, and prints games per second and deals per game.");
    parser.number("--games", "N", "games to finish (1 to 100000000, default 1000)", 1, 100'000'000, games);
    parser.number("--rooms", "N", "rooms playing at once (1 to 100000, default 50)", 1, 100'000, rooms);
    parser.number("--seed", "N", "seed of the random source (default 1)", 0, LLONG_MAX, seed);
    parser.value("--level-a", "L",
                 "a match: seat A plays at level L (normal, expert or master), seat B at --level-b\n"
                 "(normal when not given); the seats take the first crib in turn. Prints\n"
                 "seat A's win rate with its 95% interval, both seats' points per deal from\n"
                 "pegging, hand, crib and his heels, and the skunks each way.",
                 level(options.levelA));
    parser.value("--level-b", "L", "seat B's level in a match (seat A normal when --level-a is not given)",
                 level(options.levelB));
    parser.epilogue("Exits with status 1 on any broken rule, 2 on a bad argument.");
    // A status means the program ends here, before any simulation starts.
    if (const std::optional<int> status = parser.parse(argc, argv)) {
        return *status;
    }
    options.games = static_cast<int>(games);
    options.rooms = static_cast<int>(rooms);
    options.seed = static_cast<std::uint64_t>(seed);

    // Real time, taken from the steady clock; the simulation's own clock runs on virtual seconds
    // and says nothing about speed.
    const auto begin = std::chrono::steady_clock::now();
    const SimResult result = GameSimulator::run(options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

    std::printf("games finished:        %d\n", result.games);
    std::printf("rooms:                 %d\n", options.rooms);
    std::printf("seed:                  %llu\n", static_cast<unsigned long long>(options.seed));
    std::printf("room checks:           %ld\n", result.roomChecks);
    std::printf("virtual seconds:       %ld\n", result.virtualSeconds);
    std::printf("wall seconds:          %.3f\n", seconds);
    std::printf("games per second:      %.1f\n", seconds > 0 ? result.games / seconds : 0.0);
    // Only the deals of finished games are in this sum, so games still under way at the end do not
    // raise the average.
    std::printf("deals per game:        %.2f\n", result.games > 0 ? double(result.deals) / result.games : 0.0);
    std::printf("broken rules:          %zu\n", result.violations.size());
    if (options.levelA || options.levelB) {
        printMatch(options, result.match);
    }
    for (const std::string& v : result.violations) {
        std::printf("  %s\n", v.c_str());
    }
    return result.violations.empty() ? 0 : 1;
}
