// Measures how many points each seat pegs in a deal between two experts, for the master's chances of
// winning (WinOdds): deals random hands, lets each seat keep as the expert keeps, plays the pegging
// out from level scores and counts each pair of points, the non-dealer's by the dealer's (each
// capped at WinOdds::MOST_PEGGED). Writes PegOdds.inc.

#include "PeggingPlayout.h"

#include "model/ExpertBot.h"
#include "model/WinOdds.h"
#include "util/ProgramOptions.h"

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// One entry for each number of points from 0 to MOST_PEGGED, hence the 1 added.
constexpr int N = WinOdds::MOST_PEGGED + 1;
using Counts = std::array<std::array<long, N>, N>;

// Body of one worker thread: plays its share of the deals and counts the results in a table of its
// own, which main reads after the join.
void simulate(long deals, std::uint64_t seed, Counts& counts)
{
    std::mt19937_64 rng(seed);
    std::array<int, 52> deck{};
    for (int i = 0; i < 52; ++i)
        deck[static_cast<std::size_t>(i)] = i + 1;
    const PeggingChooser expert = [](const PeggingView& v) { return ExpertBot::choosePlay(v, BotLevel::EXPERT); };
    for (long d = 0; d < deals; ++d) {
        std::shuffle(deck.begin(), deck.end(), rng);
        std::array<std::vector<int>, 2> kept;
        for (std::size_t seat = 0; seat < 2; ++seat) {
            std::array<int, 6> six{};
            std::copy(deck.begin() + static_cast<long>(6 * seat), deck.begin() + static_cast<long>(6 * seat + 6),
                      six.begin());
            DiscardSituation situation;
            // Seat 1 is the dealer here and in playOutPegging, so the first index of the table is
            // the non-dealer's points and the second the dealer's.
            situation.dealer = seat == 1;
            const std::array<int, 4> four = ExpertBot::rankDiscards(six, situation, BotLevel::EXPERT).front().kept;
            kept[seat].assign(four.begin(), four.end());
        }
        const std::array<int, 2> points = playOutPegging(kept, deck[12], {0, 0}, {expert, expert});
        // Each deal raises exactly one cell. The last row and column also take everything above
        // the cap, so a rare high result is still counted and the index stays inside the table.
        ++counts[static_cast<std::size_t>(std::min(points[0], N - 1))][static_cast<std::size_t>(std::min(points[1], N - 1))];
    }
}

}

int main(int argc, char** argv)
{
    long long deals = 20000;
    long long threads = 4;
    long long seed = 1;
    std::string out = "PegOdds.inc";
    ProgramOptions parser("peg-odds", "[--deals N] [--threads N] [--seed N] [--out FILE]",
                          "Counts the points two experts peg in a deal, for the master's chances of winning.");
    parser.number("--deals", "N", "deals to play (1 to 100000000, default 20000)", 1, 100'000'000, deals);
    parser.number("--threads", "N", "threads (1 to 64, default 4)", 1, 64, threads);
    parser.number("--seed", "N", "seed of the random source (default 1)", 0, LLONG_MAX, seed);
    parser.text("--out", "FILE", "where to write the table (default PegOdds.inc)", out);
    // A status means the run ends here with that exit code; without one, the variables registered
    // above hold the values to use.
    if (const std::optional<int> status = parser.parse(argc, argv))
        return *status;
    // The new elements start zeroed, and the vector is not resized afterwards, so the references
    // given to the threads stay valid.
    std::vector<Counts> parts(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    // The remainder goes to the first threads: 20000 deals on 3 threads give 6667, 6667 and 6666.
    // The seed is made unsigned before it is multiplied, so a very large one wraps round instead
    // of overflowing a signed number.
    for (long long t = 0; t < threads; ++t)
        workers.emplace_back(simulate, deals / threads + (t < deals % threads ? 1 : 0),
                             static_cast<std::uint64_t>(seed) * 1000 + static_cast<std::uint64_t>(t),
                             std::ref(parts[static_cast<std::size_t>(t)]));
    // All threads have to end before the tables are added; as the counts are whole numbers, the
    // order of adding makes no difference.
    for (std::thread& w : workers)
        w.join();
    Counts total{};
    for (const Counts& c : parts)
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j)
                total[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] += c[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    // Opened only when the counting is done, as opening for writing empties an existing file.
    FILE* f = std::fopen(out.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "peg-odds: cannot write %s\n", out.c_str());
        return 1;
    }
    std::fprintf(f, "// Made by the peg-odds tool (bench/expert/PegOdds.cpp):\n//   bench/expert/peg-odds --deals %lld --threads %lld --seed %lld\n"
                    "// The chance of each pair of points pegged in a deal, the non-dealer's by row, the dealer's by column.\n",
                 deals, threads, seed);
    // Each cell is divided by the number of deals. The threads' shares add up to that number and
    // each deal counts once, so the chances sum to 1 apart from rounding to seven decimals.
    for (int i = 0; i < N; ++i) {
        std::fprintf(f, "{");
        for (int j = 0; j < N; ++j)
            std::fprintf(f, "%.7f%s", static_cast<double>(total[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) / static_cast<double>(deals),
                         j + 1 < N ? ", " : "");
        std::fprintf(f, "},\n");
    }
    std::fclose(f);
    return 0;
}
