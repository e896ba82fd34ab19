/*
 * Computes a show's points by one table lookup on the five ranks, then adds the flush and nob,
 * which depend on suits. The first count builds the whole table through ScoreCalculator, so it
 * costs far more than later ones.
 */
#include "model/ShowScore.h"

#include "model/RFBHandClass.h"
#include "model/ScoreCalculator.h"

#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr int kCodes = 13 * 13 * 13 * 13 * 13;

// Sorts its own copy of the ranks and reads them as base-13 digits, so the order of the cards does
// not matter. Ranks 3, 1, 2, 1, 1 become digits 0, 0, 0, 1, 2 and code 15.
int codeOf(std::array<int, 5> ranks)
{
    for (int i = 1; i < 5; ++i)
        for (int j = i; j > 0 && ranks[j - 1] > ranks[j]; --j)
            std::swap(ranks[j - 1], ranks[j]);
    int code = 0;
    for (int r : ranks)
        code = code * 13 + (r - 1);
    return code;
}

// Fifteens, pairs and runs of every multiset of five ranks, indexed by the sorted ranks.
struct RankTable {
    std::vector<std::uint8_t> points = std::vector<std::uint8_t>(kCodes, 0);

    RankTable()
    {
        std::array<int, 5> r{};
        for (r[0] = 1; r[0] <= 13; ++r[0])
            for (r[1] = r[0]; r[1] <= 13; ++r[1])
                for (r[2] = r[1]; r[2] <= 13; ++r[2])
                    for (r[3] = r[2]; r[3] <= 13; ++r[3])
                        for (r[4] = r[3]; r[4] <= 13; ++r[4])
                            fill(r);
    }

    void fill(const std::array<int, 5>& r)
    {
        RFBHandClass h;
        int suitOfRank[14] = {};
        for (int rank : r) {
            // Five cards of one rank cannot come from four suits, so that entry keeps its 0.
            if (suitOfRank[rank] == 4)
                return;
            // Each repeat of a rank takes the next suit, which keeps the ids distinct: two fives
            // become 5 and 18. The suits do not affect the three categories scored here.
            h.addCard(suitOfRank[rank]++ * 13 + rank);
        }
        int total = 0;
        int t = 0;
        ScoreCalculator::getScoresFor15(h, 0, &t);
        total += t;
        ScoreCalculator::calculateScoreForPairs(h, 0, &t);
        total += t;
        ScoreCalculator::calculateScoreForSequences(h, 0, &t);
        total += t;
        points[static_cast<std::size_t>(codeOf(r))] = static_cast<std::uint8_t>(total);
    }
};

const RankTable& rankTable()
{
    static const RankTable table;
    return table;
}

// Subtracting 1 first keeps id 13 in suit 0 and puts 14 in suit 1.
int suitOf(int id) { return (id - 1) / 13; }

}

int ShowScore::hand(const int four[4], int starter) { return count(four, starter, false); }

int ShowScore::crib(const int four[4], int starter) { return count(four, starter, true); }

int ShowScore::count(const int four[4], int starter, bool isCrib)
{
    const int code = codeOf({rank13(four[0]), rank13(four[1]), rank13(four[2]), rank13(four[3]), rank13(starter)});
    int total = rankTable().points[static_cast<std::size_t>(code)];
    const int suit = suitOf(four[0]);
    // The four cards must match each other before the start card decides between 5 and 4 points.
    if (suitOf(four[1]) == suit && suitOf(four[2]) == suit && suitOf(four[3]) == suit) {
        if (suitOf(starter) == suit)
            total += 5;
        else if (!isCrib)
            total += 4;
    }
    for (int i = 0; i < 4; ++i) {
        if (rank13(four[i]) == 11 && suitOf(four[i]) == suitOf(starter)) {
            total += 1;
            break;
        }
    }
    return total;
}
