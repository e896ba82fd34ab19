// Fits the master's weights of what kept cards peg (PegValueTable): deals random hands, lets each
// seat keep one of the expert's best few ways at random, plays the pegging out between two experts
// and fits the points each seat pegged less its opponent's to the features of its kept cards, by
// least squares, apart for the dealer and the non-dealer. The ranks of all six cards dealt are
// fitted beside them: what they leave the opponent is the same whichever four are kept, so only the
// kept cards' own weights are written, to PegValues.inc.

#include "PeggingPlayout.h"

#include "model/ExpertBot.h"
#include "model/PegValueTable.h"
#include "model/RfbCardClass.h"
#include "util/UtilityFuncsCPP.h"
#include "util/Version.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The number of weights that are printed and written; the columns from K up to F take part in the
// fit but are left out of the output.
constexpr int K = PegValueTable::FEATURES;
// The kept cards' features, then how many of each rank A-Q the six held (the kings follow from
// the six's count, which is the same for every deal).
constexpr int F = K + 12;
using Row = std::array<double, F>;

// Running totals of a least-squares fit. They are enough to get the weights and the remaining
// spread without storing a row per seat, and they simply add up, so each thread can fill its own
// and the parts can be merged afterwards.
struct Sums {
    // Per seat kind (0 non-dealer, 1 dealer): X'X, X'y, and what the spread needs.
    std::array<std::array<std::array<double, F>, F>, 2> xx{};
    std::array<std::array<double, F>, 2> xy{};
    // The sum of the squared point differences, from which main takes the fitted part to get what
    // the weights leave unexplained.
    std::array<double, 2> yy{};
    std::array<long, 2> n{};

    void add(const Sums& o)
    {
        for (int d = 0; d < 2; ++d) {
            for (int i = 0; i < F; ++i) {
                for (int j = 0; j < F; ++j)
                    xx[d][i][j] += o.xx[d][i][j];
                xy[d][i] += o.xy[d][i];
            }
            yy[d] += o.yy[d];
            n[d] += o.n[d];
        }
    }
};

// Body of one worker thread. It changes no totals but the Sums it was handed, so no lock is needed
// around them; the caller must keep that object alive and leave it alone until the thread is
// joined.
void simulate(long deals, int top, std::uint64_t seed, Sums& sums)
{
    std::mt19937_64 rng(seed);
    std::array<int, 52> deck{};
    for (int i = 0; i < 52; ++i)
        deck[static_cast<std::size_t>(i)] = i + 1;
    const PeggingChooser expert = [](const PeggingView& v) { return ExpertBot::choosePlay(v, BotLevel::EXPERT); };
    // Positions in the ranked list of discards. Six cards can be split into four kept and two
    // thrown in 15 ways, which is why main refuses a top above 15.
    std::uniform_int_distribution<int> pick(0, top - 1);
    for (long d = 0; d < deals; ++d) {
        std::shuffle(deck.begin(), deck.end(), rng);
        std::array<std::vector<int>, 2> kept;
        std::array<Row, 2> features{};
        for (std::size_t seat = 0; seat < 2; ++seat) {
            std::array<int, 6> six{};
            std::copy(deck.begin() + static_cast<long>(6 * seat), deck.begin() + static_cast<long>(6 * seat + 6), six.begin());
            DiscardSituation situation;
            situation.dealer = seat == 1;
            // Taking one of the best few instead of the first gives the fit more varied kept
            // hands, so it can better tell the weights of the features apart.
            const std::array<int, 4> four =
                ExpertBot::rankDiscards(six, situation, BotLevel::EXPERT)[static_cast<std::size_t>(pick(rng))].kept;
            kept[seat].assign(four.begin(), four.end());
            const PegValueTable::Features kf = PegValueTable::features(four);
            std::copy(kf.begin(), kf.end(), features[seat].begin());
            // Counts the ranks of all six cards behind the K pair features: an ace goes to column
            // K and a queen to K + 11, which is F - 1. A king has no column, and counting it would
            // write past the row.
            for (int id : six)
                if (rank13(id) < 13)
                    features[seat][static_cast<std::size_t>(K + rank13(id) - 1)] += 1;
        }
        const std::array<int, 2> points = playOutPegging(kept, deck[12], {0, 0}, {expert, expert});
        for (std::size_t seat = 0; seat < 2; ++seat) {
            // The two seats get opposite values: with 5 points against 8, the non-dealer's row has
            // y = -3 and the dealer's y = 3. They go into separate totals, seat 0 being the
            // non-dealer.
            const double y = points[seat] - points[1 - seat];
            const Row& x = features[seat];
            for (int i = 0; i < F; ++i) {
                for (int j = 0; j < F; ++j)
                    sums.xx[seat][i][j] += x[static_cast<std::size_t>(i)] * x[static_cast<std::size_t>(j)];
                sums.xy[seat][i] += x[static_cast<std::size_t>(i)] * y;
            }
            sums.yy[seat] += y * y;
            ++sums.n[seat];
        }
    }
}

// Solves the normal equations by Gauss-Jordan with partial pivoting; also gives the inverse's
// diagonal, for the standard errors.
bool solve(std::array<std::array<double, F>, F> a, std::array<double, F> b, std::array<double, F>& w,
           std::array<double, F>& inverseDiagonal)
{
    // Holds the matrix with the identity beside it. The steps that turn the left half into the
    // identity turn the right half into the inverse, while rhs takes the same steps and ends up as
    // the solution.
    std::array<std::array<double, 2 * F>, F> m{};
    for (int i = 0; i < F; ++i) {
        for (int j = 0; j < F; ++j)
            m[i][j] = a[i][j];
        m[i][F + i] = 1.0;
    }
    std::array<double, F> rhs = b;
    for (int c = 0; c < F; ++c) {
        // Takes the row with the largest absolute value in this column, which limits rounding
        // errors. If even that is below 1e-9 the matrix counts as singular, as when a feature
        // never occurred and its row and column are all zero.
        int p = c;
        for (int r = c + 1; r < F; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[p][c]))
                p = r;
        if (std::fabs(m[p][c]) < 1e-9)
            return false;
        // The right-hand side has to be swapped along with the matrix row, or the equations would
        // no longer match their values.
        std::swap(m[p], m[c]);
        std::swap(rhs[p], rhs[c]);
        // Copied first because the loop below divides this very element too; reading it in place
        // would divide the rest of the row by 1.
        const double pivot = m[c][c];
        for (int j = 0; j < 2 * F; ++j)
            m[c][j] /= pivot;
        rhs[c] /= pivot;
        // Clears the column in the rows above as well as below, so no back substitution is needed
        // at the end.
        for (int r = 0; r < F; ++r) {
            if (r == c || m[r][c] == 0)
                continue;
            // Copied for the same reason as the pivot: the element becomes zero when j reaches c,
            // and the later columns and rhs still need the old factor.
            const double f = m[r][c];
            for (int j = 0; j < 2 * F; ++j)
                m[r][j] -= f * m[c][j];
            rhs[r] -= f * rhs[c];
        }
    }
    for (int i = 0; i < F; ++i) {
        w[i] = rhs[i];
        inverseDiagonal[i] = m[i][F + i];
    }
    return true;
}

// Turns a feature number back into its pair by trying each pair with a <= b until pairIndex gives
// that number; a = 1 and b = 2 reads "A-2". A number that matches no pair gives "?".
std::string nameOf(int feature)
{
    const char* ranks = "A23456789TJQK";
    for (int a = 1; a <= 13; ++a)
        for (int b = a; b <= 13; ++b)
            if (PegValueTable::pairIndex(a, b) == feature)
                return std::string{ranks[a - 1], '-', ranks[b - 1]};
    return "?";
}

}

// Shares the deals out to threads, merges their totals, solves the two fits and prints them, then
// writes the table if --out was given. Returns 2 for a bad argument and 1 when a fit or opening
// the output file fails.
int main(int argc, char** argv)
{
    long long deals = 200000;
    long long threads = 4;
    long long top = 6;
    long long seed = 1;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::printf("usage: peg-fit [--deals N] [--threads N] [--top K] [--seed N] [--out DIR]\n"
                        "       peg-fit --help | --version\n"
                        "Fits the master's weights of what kept cards peg: N random deals (default 200000) on\n"
                        "N threads (default 4); each seat keeps one of the expert's K best ways (default 6) at\n"
                        "random and two experts peg it out. Prints the weights with their standard errors and,\n"
                        "with --out, writes DIR/PegValues.inc.\n");
            return 0;
        }
        if (arg == "--version") {
            std::printf("peg-fit %s\n", kCribVersion);
            return 0;
        }
        const bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue) {
            out = argv[++i];
        } else if (hasValue && ((arg == "--deals" && UtilityFuncsCPP::readWholeNumber(argv[i + 1], 1, deals)) ||
                                (arg == "--threads" && UtilityFuncsCPP::readWholeNumber(argv[i + 1], 1, threads) && threads <= 64) ||
                                (arg == "--top" && UtilityFuncsCPP::readWholeNumber(argv[i + 1], 1, top) && top <= 15) ||
                                (arg == "--seed" && UtilityFuncsCPP::readWholeNumber(argv[i + 1], 0, seed)))) {
            // The condition has already stored the number, so only the value is left to step over.
            // A number above an upper limit, such as 65 threads, fails the condition and ends the
            // run below.
            ++i;
        } else {
            std::fprintf(stderr, "peg-fit: bad argument %s (see --help)\n", argv[i]);
            return 2;
        }
    }

    // Sized in full before the first thread starts, because each worker keeps a reference to its
    // element and a growing vector would move them.
    std::vector<Sums> parts(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    for (long long t = 0; t < threads; ++t) {
        // The first threads take the remainder, one deal each: 10 deals on 4 threads are split 3,
        // 3, 2, 2.
        const long share = static_cast<long>(deals / threads + (t < deals % threads ? 1 : 0));
        // Each thread gets its own random sequence: seed 1 gives 1000, 1001 and so on, seed 2
        // starts at 2000. With at most 64 threads, neighbouring seeds do not overlap. The result
        // depends on the thread count as well as the seed.
        workers.emplace_back(simulate, share, static_cast<int>(top), static_cast<std::uint64_t>(seed * 1000 + t),
                             std::ref(parts[static_cast<std::size_t>(t)]));
    }
    Sums sums;
    for (std::size_t t = 0; t < workers.size(); ++t) {
        // A part may be read only once its thread has ended, so the join comes before the add.
        workers[t].join();
        sums.add(parts[t]);
    }

    std::array<std::array<double, F>, 2> weights{};
    for (int d = 0; d < 2; ++d) {
        std::array<double, F> inv{};
        if (!solve(sums.xx[d], sums.xy[d], weights[d], inv)) {
            std::fprintf(stderr, "peg-fit: the features do not tell the weights apart; deal more\n");
            return 1;
        }
        // At the least-squares solution the unexplained sum of squares equals y'y less the weights
        // times X'y, so the deals need not be gone through again. Dividing by n - F allows for the
        // F weights fitted.
        double fitted = 0;
        for (int i = 0; i < F; ++i)
            fitted += weights[d][i] * sums.xy[d][i];
        const double n = static_cast<double>(sums.n[d]);
        const double residual = (sums.yy[d] - fitted) / (n - F);
        std::printf("%s: %ld seats, spread of the pegging difference left %.3f points\n", d ? "dealer" : "non-dealer",
                    sums.n[d], std::sqrt(residual));
        // The standard error of a weight is the root of the residual variance times its diagonal
        // element of the inverse.
        for (int i = 0; i < K; ++i)
            std::printf("  %-4s %+7.4f  (se %.4f)\n", nameOf(i).c_str(), weights[d][i], std::sqrt(residual * inv[i]));
    }
    if (!out.empty()) {
        const std::string path = out + "/PegValues.inc";
        // Opened after both fits have succeeded, since "w" empties an existing file; a failed fit
        // therefore leaves the earlier table as it was.
        std::FILE* f = std::fopen(path.c_str(), "w");
        if (!f) {
            std::fprintf(stderr, "peg-fit: cannot write %s\n", path.c_str());
            return 1;
        }
        std::fprintf(f, "// Made by the peg-fit tool (bench/expert); to make it again, from the build folder:\n"
                        "//   bench/expert/peg-fit --deals %lld --threads %lld --top %lld --seed %lld --out ../src/model\n"
                        "// Weights for the non-dealer, then the dealer, of each pair of ranks: A-A, A-2 ... A-K, 2-2 ... K-K.\n",
                     deals, threads, top, seed);
        // One braced row per seat kind, each ending in a comma, so that the file can be included
        // inside an array's initializer. The non-dealer has to come first, as the header line
        // written above says.
        for (int d = 0; d < 2; ++d) {
            std::fprintf(f, "{");
            for (int i = 0; i < K; ++i)
                std::fprintf(f, "%s%.4f", i ? ", " : "", weights[d][i]);
            std::fprintf(f, "},\n");
        }
        std::fclose(f);
        std::printf("wrote %s\n", path.c_str());
    }
    return 0;
}
