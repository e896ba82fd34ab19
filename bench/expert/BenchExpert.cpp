// Prints how long the expert computer player takes to decide, on one thread: the discard over
// random deals and every pegging decision of whole peggings played out between two experts.

#include "model/ExpertDiscard.h"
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

// Gathers one time per decision and, for pegging only, one search node count beside it. The
// discard timings leave nodes empty, which drops the second printed line.
struct Timings {
    std::vector<double> ms;
    std::vector<long> nodes;

    // Sorts a copy, so the samples keep the order they were taken in. It needs at least one
    // sample, since the percentile index and the last element don't exist in an empty list; main
    // keeps deals above zero.
    void print(const char* what, double budget) const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double m : sorted)
            sum += m;
        // The index is cut down to a whole number, with no interpolation. With 4000 discards (2000
        // deals, two seats), p50 is index 1999 and p99 is index 3959, from 0.99 * 3999 = 3959.01.
        const auto at = [&](double q) { return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))]; };
        // The slowest decision alone is held against the budget, so a single slow one prints OVER
        // however good the mean is.
        std::printf("%-9s decisions %7zu  mean %.3f ms  p50 %.3f ms  p99 %.3f ms  max %.3f ms  (budget %.0f ms: %s)\n",
                    what, sorted.size(), sum / static_cast<double>(sorted.size()), at(0.5), at(0.99), sorted.back(),
                    budget, sorted.back() <= budget ? "within" : "OVER");
        if (!nodes.empty()) {
            long most = 0;
            double total = 0;
            for (long n : nodes) {
                most = std::max(most, n);
                total += static_cast<double>(n);
            }
            std::printf("%-9s search nodes per decision: mean %.0f, max %ld\n", what, total / static_cast<double>(nodes.size()), most);
        }
    }
};

double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// Plays out one deal's pegging between two experts from their kept cards, timing every decision.
void playPegging(std::array<std::vector<int>, 2> hands, const std::array<std::vector<int>, 2>& kept, int starter,
                 const std::array<int, 2>& scores, Timings& t)
{
    // pile holds the cards of the running count and played those of finished counts. A card sits
    // in pile until its count ends, so the two never overlap.
    std::vector<int> pile;
    std::vector<int> played;
    // No card has been laid yet. The value is read only when the pile has cards, and by then it is
    // 0 or 1.
    int lastBy = -1;
    int turn = 0;
    auto count = [&] {
        int c = 0;
        for (int id : pile)
            c += rank10(id);
        return c;
    };
    // False for an empty hand too, so a seat that has run out is handled like one that must say
    // go.
    auto canLay = [&](int seat) {
        return std::any_of(hands[static_cast<std::size_t>(seat)].begin(), hands[static_cast<std::size_t>(seat)].end(),
                           [&](int id) { return count() + rank10(id) <= 31; });
    };
    while (!hands[0].empty() || !hands[1].empty()) {
        if (!canLay(turn)) {
            if (canLay(1 - turn)) {
                turn = 1 - turn;
            } else {
                // Neither seat fits a card under 31, so the count is over. At 28 with only tens
                // left, 38 is too much: the pile moves to played and the seat opposite the last
                // layer leads.
                played.insert(played.end(), pile.begin(), pile.end());
                pile.clear();
                turn = 1 - lastBy;
                // Back to the test at the top, because the new leader may have no cards left and
                // the lead must then pass to the other seat.
                continue;
            }
        }
        const auto s = static_cast<std::size_t>(turn);
        PeggingView v;
        v.hand = hands[s];
        v.pile = pile;
        // True when the other seat could not answer and the same player lays again.
        v.topCardMine = !pile.empty() && lastBy == turn;
        v.played = played;
        v.starter = starter;
        v.kept = kept[s];
        // The view gives the number of the other hand's cards but not the cards themselves, so the
        // player decides on what it could know at a table.
        v.theirCards = static_cast<int>(hands[1 - s].size());
        v.dealer = turn == 1;
        v.myScore = scores[s];
        v.theirScore = scores[1 - s];
        // The clock starts after the view is filled, so copying the hands and piles is not counted
        // as thinking time.
        const auto start = SteadyClock::now();
        const int card = ExpertPegging::choose(v);
        t.ms.push_back(msSince(start));
        t.nodes.push_back(ExpertPegging::lastNodes());
        // Relies on choose returning a card of this hand, since erase needs an iterator to a real
        // element.
        hands[s].erase(std::find(hands[s].begin(), hands[s].end(), card));
        pile.push_back(card);
        lastBy = turn;
        turn = 1 - turn;
    }
}

}

int main(int argc, char** argv)
{
    long deals = 2000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: bench_expert [--deals N]\n"
                        "       bench_expert --help | --version\n"
                        "Times the expert's discard and pegging decisions on one thread over N random deals\n"
                        "(default 2000), some of them near the end of a game, and prints mean, p50, p99 and max.\n");
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("bench_expert %s\n", kCribVersion);
            return 0;
        }
        // A count of zero, a negative one or text that is no number fails this test and ends in
        // the unknown argument message with status 2.
        if (std::strcmp(argv[i], "--deals") == 0 && i + 1 < argc && std::atol(argv[i + 1]) > 0) {
            deals = std::atol(argv[++i]);
        } else {
            std::fprintf(stderr, "bench_expert: unknown argument %s (see --help)\n", argv[i]);
            return 2;
        }
    }
    // The first decision fills the show table once for the process; it is timed on its own.
    {
        const auto start = SteadyClock::now();
        ExpertDiscard::rank({1, 15, 29, 43, 5, 18}, DiscardSituation{});
        std::printf("first discard, filling the show table: %.3f ms\n", msSince(start));
    }
    // The fixed seed deals the same hands on each run of one build, so timings can be compared
    // between runs.
    std::mt19937_64 rng(11);
    Timings discard;
    Timings pegging;
    std::array<int, 52> deck{};
    for (int i = 0; i < 52; ++i)
        deck[static_cast<std::size_t>(i)] = i + 1;
    for (long d = 0; d < deals; ++d) {
        std::shuffle(deck.begin(), deck.end(), rng);
        // One deal in four is played near the end of a game, where the expert weighs winning.
        const std::array<int, 2> scores = d % 4 == 3 ? std::array<int, 2>{100 + static_cast<int>(d % 17), 105}
                                                     : std::array<int, 2>{static_cast<int>(d % 60), static_cast<int>(d % 50)};
        std::array<std::vector<int>, 2> kept;
        for (std::size_t seat = 0; seat < 2; ++seat) {
            std::array<int, 6> six{};
            // Seat 0 takes deck places 0 to 5 and seat 1 places 6 to 11. Place 12 is left for the
            // starter, so no card is dealt twice.
            std::copy(deck.begin() + static_cast<long>(6 * seat), deck.begin() + static_cast<long>(6 * seat + 6), six.begin());
            DiscardSituation situation;
            situation.dealer = seat == 1;
            // Deal 3 is a late one, at 103 to 105; deal 4 is an ordinary one, at 4 to 4.
            situation.myScore = scores[seat];
            situation.theirScore = scores[1 - seat];
            const auto start = SteadyClock::now();
            const DiscardChoice best = ExpertDiscard::rank(six, situation).front();
            discard.ms.push_back(msSince(start));
            kept[seat].assign(best.kept.begin(), best.kept.end());
        }
        // The kept cards go in twice: the first is a copy that is emptied as cards are laid, the
        // second stays whole for the view's kept field.
        playPegging(kept, kept, deck[12], scores, pegging);
    }
    discard.print("discard", 20);
    pegging.print("pegging", 5);
    return 0;
}
