// Prints how long the computer players take to decide, on one thread: the discard over random
// deals and every pegging decision of whole peggings played out between two players of a level,
// for the normal, expert and master levels.

#include "PeggingPlayout.h"

#include "model/Bot.h"
#include "model/ExpertBot.h"
#include "model/ExpertPegging.h"
#include "model/RfbCardClass.h"
#include "util/Version.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

// The id of the one seat in normalDiscard's throwaway game: the hand is created, filled, thrown
// from and read back under it.
constexpr int kSeat = 66000;
// Passed to Bot for the discard and for the pegging alike, so both timings of the normal level are
// taken at one setting.
constexpr int kPlayLevel = 4;

// Decision times of one kind at one level, in milliseconds. nodes stays empty for a level that
// does not report search nodes. print needs at least one entry in ms, because it divides by the
// size and reads the last element; benchLevel meets this because main accepts only a positive
// number of deals.
struct Timings {
    std::vector<double> ms;
    std::vector<long> nodes;

    void print(const char* level, const char* what, double budget) const
    {
        // Sorting a copy puts the percentiles and the maximum at known positions and leaves ms in
        // the order it was measured.
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double m : sorted)
            sum += m;
        // Picks the element at the truncated position, without interpolating: for 4000 decisions,
        // q = 0.99 gives 0.99 * 3999 = 3959.01, so element 3959 counting from zero.
        const auto at = [&](double q) { return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))]; };
        // The verdict rests on the 99th percentile alone, so a single slow decision shows up in
        // max without turning the result to OVER.
        std::printf("%-6s %-8s decisions %7zu  mean %.3f ms  p50 %.3f ms  p99 %.3f ms  max %.3f ms  (p99 budget %.0f ms: %s)\n",
                    level, what, sorted.size(), sum / static_cast<double>(sorted.size()), at(0.5), at(0.99),
                    sorted.back(), budget, at(0.99) <= budget ? "within" : "OVER");
        if (!nodes.empty()) {
            long most = 0;
            double total = 0;
            for (long n : nodes) {
                most = std::max(most, n);
                total += static_cast<double>(n);
            }
            std::printf("%-6s %-8s search nodes per decision: mean %.0f, max %ld\n", level, what,
                        total / static_cast<double>(nodes.size()), most);
        }
    }
};

// The steady clock does not jump when the system time is set, and the double-based duration keeps
// fractions of a millisecond.
double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// The normal player decides on a game of its own; building it is timed with the decision, as the
// room's call would include finding the seat.
std::array<int, 4> normalDiscard(const std::array<int, 6>& six)
{
    CribbageGameState game;
    game.createNewHandWithId(kSeat, true, true);
    // The deck is emptied before the six ids are dealt by hand, so none of them lies in the deck
    // as well.
    game.getHandByID(HAND_DECK)->clear();
    for (int id : six)
        game.getHandByID(kSeat)->addCard(id);
    Bot::throwOnCrib(game, kSeat, kPlayLevel);
    std::array<int, 4> kept{};
    // Reads the hand by position, which relies on the throw having taken two of the six cards out
    // and left four.
    for (std::size_t i = 0; i < 4; ++i)
        kept[i] = game.getHandByID(kSeat)->cards[i].id;
    return kept;
}

// Times one level over the given number of deals. The generator starts from the same fixed seed on
// each call and is used for nothing but shuffling, so the levels get the same cards and their
// figures can be compared.
void benchLevel(BotLevel level, long deals)
{
    std::mt19937_64 rng(11);
    Timings discard;
    Timings pegging;
    std::array<int, 52> deck{};
    for (int i = 0; i < 52; ++i)
        deck[static_cast<std::size_t>(i)] = i + 1;
    // Wraps the level's pegging choice so that playOutPegging triggers the timing itself. The
    // clock is read before the result is stored, which keeps vector growth out of the figure, and
    // the node count is fetched straight after the choice it belongs to.
    const PeggingChooser timed = [&](const PeggingView& v) {
        const auto start = SteadyClock::now();
        const int card = level == BotLevel::NORMAL ? Bot::cardToLay(v.hand, v.pile, kPlayLevel) : ExpertBot::choosePlay(v, level);
        pegging.ms.push_back(msSince(start));
        if (level != BotLevel::NORMAL)
            pegging.nodes.push_back(ExpertPegging::lastNodes());
        return card;
    };
    for (long d = 0; d < deals; ++d) {
        // After the shuffle, positions 0 to 5 go to seat 0, 6 to 11 to seat 1, and 12 is the
        // starter. The scores follow from the deal number: d = 2 gives 2 and 2, d = 3 gives 103
        // and 105.
        std::shuffle(deck.begin(), deck.end(), rng);
        // One deal in four is played near the end of a game, where the expert weighs winning.
        const std::array<int, 2> scores = d % 4 == 3 ? std::array<int, 2>{100 + static_cast<int>(d % 17), 105}
                                                     : std::array<int, 2>{static_cast<int>(d % 60), static_cast<int>(d % 50)};
        std::array<std::vector<int>, 2> kept;
        for (std::size_t seat = 0; seat < 2; ++seat) {
            std::array<int, 6> six{};
            std::copy(deck.begin() + static_cast<long>(6 * seat), deck.begin() + static_cast<long>(6 * seat + 6), six.begin());
            DiscardSituation situation;
            // Seat 1 deals, as playOutPegging assumes; the scores below are turned round so that
            // each seat sees its own first.
            situation.dealer = seat == 1;
            situation.myScore = scores[seat];
            situation.theirScore = scores[1 - seat];
            const auto start = SteadyClock::now();
            const std::array<int, 4> four =
                level == BotLevel::NORMAL ? normalDiscard(six) : ExpertBot::rankDiscards(six, situation, level).front().kept;
            discard.ms.push_back(msSince(start));
            kept[seat].assign(four.begin(), four.end());
        }
        playOutPegging(kept, deck[12], scores, {timed, timed});
    }
    discard.print(botLevelName(level), "discard", 20);
    pegging.print(botLevelName(level), "pegging", 5);
}

}

int main(int argc, char** argv)
{
    long deals = 2000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: bench_expert [--deals N]\n"
                        "       bench_expert --help | --version\n"
                        "Times the discard and pegging decisions of the normal, expert and master computer\n"
                        "players on one thread over N random deals each (default 2000), some of them near the\n"
                        "end of a game, and prints mean, p50, p99 and max.\n");
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("bench_expert %s\n", kCribVersion);
            return 0;
        }
        // atol gives 0 for text that does not start with a number, so such a value ends in the
        // error branch together with zero and negative counts.
        if (std::strcmp(argv[i], "--deals") == 0 && i + 1 < argc && std::atol(argv[i + 1]) > 0) {
            deals = std::atol(argv[++i]);
        } else {
            std::fprintf(stderr, "bench_expert: unknown argument %s (see --help)\n", argv[i]);
            return 2;
        }
    }
    // The first decision fills the show table once for the process; it is timed on its own.
    {
        // This has to run before the levels are timed, or the cost of filling the table would land
        // in the first expert or master discard and distort its maximum.
        const auto start = SteadyClock::now();
        ExpertBot::rankDiscards({1, 15, 29, 43, 5, 18}, DiscardSituation{}, BotLevel::MASTER);
        std::printf("first discard, filling the show table: %.3f ms\n", msSince(start));
    }
    for (BotLevel level : allBotLevels())
        benchLevel(level, deals);
    return 0;
}
