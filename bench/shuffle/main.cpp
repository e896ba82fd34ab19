// bench_shuffle: shuffles decks from fresh random seeds and prints the chi-square test of each
// card's place in the deck, over the whole table of cards by places and card by card, with the
// time a shuffle takes.
#include "ShufflePositions.h"

#include "model/DealShuffle.h"
#include "util/ProgramOptions.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

// Tallies every deck into one ShufflePositions, then turns that table into p-values, once for the
// whole and once for each card. The tally has to be complete before whole() or card() is read,
// because both take the expected count of a cell from the number of decks added. Only the
// whole-table p sets the exit status; the card figures are just printed.
int main(int argc, char** argv)
{
    long long shuffles = 1000000;
    ProgramOptions options("bench_shuffle", "[--shuffles N]",
                           "Deals decks from fresh seeds of the system's random source and tests, by chi-square, that\n"
                           "every card is as likely at every place of the deck.");
    // With 1000 decks a cell of the table expects 1000 / 52, about 19 cards; with the default,
    // about 19231. Zero decks would make the expected count zero, and rowSum divides by it.
    options.number("--shuffles", "N", "how many decks to shuffle (1000000)", 1000, 100000000, shuffles);
    if (const std::optional<int> status = options.parse(argc, argv)) {
        return *status;
    }
    ShufflePositions positions;
    const auto start = std::chrono::steady_clock::now();
    for (long long i = 0; i < shuffles; ++i) {
        // Even rounds shuffle for a deal and odd ones for a cut, and both land in the same table.
        positions.add(DealShuffle::deck(DealShuffle::freshSeed(), i % 2 == 0 ? DealShuffle::Use::Deal : DealShuffle::Use::Cut));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const ShufflePositions::Figure whole = positions.whole();
    double lowest = 1.0;
    double highest = 0.0;
    int below1 = 0;
    for (int id = 1; id <= 52; ++id) {
        const double p = positions.card(id).pValue;
        lowest = std::min(lowest, p);
        highest = std::max(highest, p);
        // A perfect shuffle puts about 52 x 0.01, or half a card, below this line on average, so a
        // single low card proves little.
        below1 += p < 0.01 ? 1 : 0;
    }
    std::printf("shuffles: %llu (half dealt decks, half cut decks), each from a fresh 32-byte seed\n",
                static_cast<unsigned long long>(positions.shuffles()));
    std::printf("cards by places: chi-square %.1f with %d degrees of freedom, p = %.4f\n", whole.statistic,
                whole.degreesOfFreedom, whole.pValue);
    std::printf("card by card (51 degrees of freedom each): p from %.4f to %.4f, %d of 52 below 0.01\n", lowest,
                highest, below1);
    std::printf("time: %.2f s, %.2f us a seed and shuffle\n", seconds, 1e6 * seconds / static_cast<double>(shuffles));
    // At this threshold a perfect shuffle still exits with 1 in about one run in a thousand.
    return whole.pValue > 0.001 ? 0 : 1;
}
