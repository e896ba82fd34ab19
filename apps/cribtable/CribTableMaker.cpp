/*
 * Plays many simulated deals between two expert players and turns them into a table of expected
 * crib points per thrown pair and the odds of each show score. run calls round repeatedly; each
 * round spreads its deals over threads running simulate, which throw by the table of the round
 * before and gather into a Sums of their own. After the threads have ended, the sums are merged
 * and averaged into m_table, and in the last round into m_odds as well. The two text methods print
 * these members, so run has to come first.
 */
#include "CribTableMaker.h"

#include "model/ExpertDiscard.h"
#include "model/RfbCardClass.h"
#include "model/ShowScore.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace {

// Sums by key: [dealer][low-1][high-1][suited].
struct Sums {
    // points holds the sum of average crib scores for a key and weight how many were added, so
    // their quotient is the expected crib. odds is indexed by ShowOdds::Kind, then by points.
    std::array<double, 2 * 13 * 13 * 2> points{};
    std::array<double, 2 * 13 * 13 * 2> weight{};
    std::array<std::array<double, ShowOdds::MOST_POINTS + 1>, 4> odds{};

    // The ranks are put in order first, so a pair gets the same key whichever card comes first.
    // For the dealer throwing ranks 5 and 10 in different suits it is ((13 + 4) * 13 + 9) * 2 =
    // 460. round writes out the same formula to read the sums back, so the two must change
    // together.
    static std::size_t key(int a, int b, bool dealer)
    {
        int ra = rank13(a);
        int rb = rank13(b);
        if (ra > rb)
            std::swap(ra, rb);
        const bool suited = ra != rb && (a - 1) / 13 == (b - 1) / 13;
        return static_cast<std::size_t>((((dealer ? 1 : 0) * 13 + ra - 1) * 13 + rb - 1) * 2 + (suited ? 1 : 0));
    }

    void add(const Sums& o)
    {
        for (std::size_t i = 0; i < points.size(); ++i) {
            points[i] += o.points[i];
            weight[i] += o.weight[i];
        }
        for (std::size_t k = 0; k < odds.size(); ++k)
            for (std::size_t p = 0; p < odds[k].size(); ++p)
                odds[k][p] += o.odds[k][p];
    }
};

// Counts all of a seat's possible throws, not just the one it would choose, so that pairs the
// expert seldom throws get a figure too. The other seat's throw stays the one it really made.
void countPairs(const std::array<int, 6>& six, const std::array<int, 2>& otherThrow, bool dealer,
                const std::vector<int>& starters, Sums& sums)
{
    for (const DiscardChoice& way : ExpertDiscard::ways(six)) {
        const int crib[4] = {way.thrown[0], way.thrown[1], otherThrow[0], otherThrow[1]};
        int total = 0;
        for (int s : starters)
            total += ShowScore::crib(crib, s);
        const std::size_t k = Sums::key(way.thrown[0], way.thrown[1], dealer);
        // The average over the start cards goes in, not the total, so each deal weighs the same:
        // 180 points over 40 start cards add 4.5 to points and 1 to weight.
        sums.points[k] += static_cast<double>(total) / static_cast<double>(starters.size());
        sums.weight[k] += 1.0;
    }
}

// Unlike countPairs, looks only at the throws actually chosen. Each start card adds 1/40, so a
// deal adds one in all to each of the four rows.
void countOddsOf(const DiscardChoice& dealerWay, const DiscardChoice& poneWay, const std::vector<int>& starters,
                 Sums& sums)
{
    const int crib[4] = {dealerWay.thrown[0], dealerWay.thrown[1], poneWay.thrown[0], poneWay.thrown[1]};
    const double w = 1.0 / static_cast<double>(starters.size());
    for (int s : starters) {
        const int pone = ShowScore::hand(poneWay.kept.data(), s);
        const int dealer = ShowScore::hand(dealerWay.kept.data(), s);
        const int c = ShowScore::crib(crib, s);
        sums.odds[ShowOdds::PONE_HAND][static_cast<std::size_t>(pone)] += w;
        sums.odds[ShowOdds::DEALER_HAND][static_cast<std::size_t>(dealer)] += w;
        sums.odds[ShowOdds::CRIB][static_cast<std::size_t>(c)] += w;
        // Counted by itself because the dealer's hand and crib share the start card; their joint
        // odds cannot be worked out from the two separate rows.
        sums.odds[ShowOdds::DEALER_HAND_AND_CRIB][static_cast<std::size_t>(dealer + c)] += w;
    }
}

// The work of one thread. It reads the shared table and writes only to its own sums, so no lock is
// needed.
void simulate(long deals, std::uint64_t seed, const CribValueTable& table, bool countOdds, Sums& sums)
{
    std::mt19937_64 rng(seed);
    std::array<int, 52> deck{};
    for (int i = 0; i < 52; ++i)
        deck[static_cast<std::size_t>(i)] = i + 1;
    for (long d = 0; d < deals; ++d) {
        // Shuffles only the twelve cards that are dealt: at i = 11 the card is drawn from places
        // 11 to 51. The other 40 all serve as start cards, so their order is of no account, and
        // the deck need not be put back in order between deals.
        for (std::size_t i = 0; i < 12; ++i)
            std::swap(deck[i], deck[i + static_cast<std::size_t>(rng() % (52 - i))]);
        std::array<int, 6> dealerSix{};
        std::array<int, 6> poneSix{};
        std::copy(deck.begin(), deck.begin() + 6, dealerSix.begin());
        std::copy(deck.begin() + 6, deck.begin() + 12, poneSix.begin());
        const std::vector<int> starters(deck.begin() + 12, deck.end());
        DiscardSituation asDealer;
        asDealer.dealer = true;
        const DiscardChoice dealerWay = ExpertDiscard::rank(dealerSix, asDealer, table).front();
        const DiscardChoice poneWay = ExpertDiscard::rank(poneSix, DiscardSituation{}, table).front();
        // Each seat's pairs are met by the other seat's chosen throw, so both throws have to be
        // settled before either count.
        countPairs(dealerSix, poneWay.thrown, true, starters, sums);
        countPairs(poneSix, dealerWay.thrown, false, starters, sums);
        if (countOdds)
            countOddsOf(dealerWay, poneWay, starters, sums);
    }
}

}

void CribTableMaker::run()
{
    // Begins with an empty table, so a second run does not build on the results of the first.
    m_table = CribValueTable{};
    for (int r = 0; r < m_options.rounds; ++r) {
        // With three rounds, only r = 2 passes true: the odds are taken from the play with the
        // most refined table.
        round(r + 1 == m_options.rounds);
        std::fprintf(stderr, "round %d of %d done\n", r + 1, m_options.rounds);
    }
}

void CribTableMaker::round(bool countOdds)
{
    // At least one thread, as the deals are divided by this number below.
    const int threads = std::max(1, m_options.threads);
    // Sized in full before any thread starts; the threads hold references to its elements, which
    // growing the vector would break.
    std::vector<Sums> sums(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    const CribValueTable table = m_table;
    for (int t = 0; t < threads; ++t) {
        // The first threads take the remainder one deal each: 10 deals over 4 threads become 3, 3,
        // 2 and 2.
        const long share = m_options.deals / threads + (t < m_options.deals % threads ? 1 : 0);
        // The thread's index is part of the seed, so the threads play different deals and the
        // figures change with the number of threads.
        const std::uint64_t seed = m_options.seed * 1000003u + static_cast<std::uint64_t>(t) * 7919u +
                                   static_cast<std::uint64_t>(m_options.rounds);
        workers.emplace_back(simulate, share, seed, std::cref(table), countOdds, std::ref(sums[static_cast<std::size_t>(t)]));
    }
    for (std::thread& w : workers)
        w.join();
    Sums total;
    // Added in the order of the threads, not in the order they finish, so that rounding in the
    // sums comes out the same each time.
    for (const Sums& s : sums)
        total.add(s);
    for (int dealer = 0; dealer < 2; ++dealer)
        for (int lo = 1; lo <= 13; ++lo)
            for (int hi = lo; hi <= 13; ++hi)
                for (int suited = 0; suited < (lo == hi ? 1 : 2); ++suited) {
                    const std::size_t k = static_cast<std::size_t>((((dealer * 13) + lo - 1) * 13 + hi - 1) * 2 + suited);
                    // A pair that never came up, as can happen with few deals, gets 0 instead of a
                    // division by zero.
                    const double v = total.weight[k] > 0 ? total.points[k] / total.weight[k] : 0.0;
                    m_table.set(lo, hi, suited != 0, dealer != 0, v);
                }
    if (countOdds) {
        for (int k = 0; k < 4; ++k) {
            double sum = 0;
            for (double c : total.odds[static_cast<std::size_t>(k)])
                sum += c;
            // Divides by the row's own sum, so that each row adds up to 1 whatever the number of
            // deals.
            for (int p = 0; p <= ShowOdds::MOST_POINTS; ++p)
                m_odds.set(static_cast<ShowOdds::Kind>(k), p,
                           sum > 0 ? total.odds[static_cast<std::size_t>(k)][static_cast<std::size_t>(p)] / sum : 0.0);
        }
    }
}

namespace {

// The heading of both files. It records every option the figures depend on, the thread count among
// them.
std::string madeBy(const CribTableOptions& o)
{
    char line[256];
    std::snprintf(line, sizeof line,
                  "// Made by the crib-table tool (apps/cribtable); to make it again, from the build folder:\n"
                  "//   bin/crib-table --deals %ld --rounds %d --seed %llu --threads %d --out ../src/model\n",
                  o.deals, o.rounds, static_cast<unsigned long long>(o.seed), o.threads);
    return line;
}

}

std::string CribTableMaker::cribValuesText() const
{
    std::string out = madeBy(m_options);
    out += "// Each deal gives six cards to each seat; both throw as the expert does with the previous round's\n"
           "// figures (the first round with none), and each of a seat's 15 possible pairs is counted with the\n"
           "// other seat's throw and every one of the 40 start cards left.\n"
           "// low rank, high rank, same suit, expected crib as dealer, as non-dealer\n";
    char line[96];
    for (int lo = 1; lo <= 13; ++lo)
        for (int hi = lo; hi <= 13; ++hi)
            for (int suited = 0; suited < (lo == hi ? 1 : 2); ++suited) {
                std::snprintf(line, sizeof line, "{%d, %d, %d, %.4f, %.4f},\n", lo, hi, suited,
                              m_table.get(lo, hi, suited != 0, true), m_table.get(lo, hi, suited != 0, false));
                out += line;
            }
    return out;
}

std::string CribTableMaker::showOddsText() const
{
    std::string out = madeBy(m_options);
    out += "// The last round's shows, by points 0-58: the non-dealer's hand, the dealer's hand, the crib, and\n"
           "// the dealer's hand and crib together.\n";
    char number[32];
    // The rows follow the numbers of ShowOdds::Kind, which the heading above puts into words, so a
    // change to one needs a change to the other.
    for (int k = 0; k < 4; ++k) {
        out += "{";
        for (int p = 0; p <= ShowOdds::MOST_POINTS; ++p) {
            std::snprintf(number, sizeof number, "%s%.7f", p == 0 ? "" : ", ",
                          m_odds.exactly(static_cast<ShowOdds::Kind>(k), p));
            out += number;
        }
        out += "},\n";
    }
    return out;
}
