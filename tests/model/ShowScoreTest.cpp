#include "TestCards.h"

#include "model/ExpertDiscard.h"
#include "model/PileScore.h"
#include "model/ScoreCalculator.h"
#include "model/ShowScore.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// The show as the round rules count it: fifteens, flush, pairs, runs and nob over the four cards
// and the start card.
int plainShow(const std::array<int, 4>& four, int starter, bool isCrib)
{
    RFBHandClass h;
    for (int id : four)
        h.addCard(id);
    h.addCard(starter);
    int total = 0;
    int t = 0;
    ScoreCalculator::getScoresFor15(h, 0, &t);
    total += t;
    ScoreCalculator::calculateScoreForFlush(h, 0, &t, isCrib);
    total += t;
    ScoreCalculator::calculateScoreForPairs(h, 0, &t);
    total += t;
    ScoreCalculator::calculateScoreForSequences(h, 0, &t);
    total += t;
    ScoreCalculator::calculateScoreForTheNob(h, 0, &t);
    return total + t;
}

std::array<int, 4> four(const char* a, const char* b, const char* c, const char* d)
{
    return {cid(a), cid(b), cid(c), cid(d)};
}

}

TEST(ShowScore, AgreesWithTheScoreCalculatorOnRandomShows)
{
    std::mt19937 rng(5);
    std::vector<int> deck;
    for (int id = 1; id <= 52; ++id)
        deck.push_back(id);
    for (int i = 0; i < 20000; ++i) {
        std::shuffle(deck.begin(), deck.end(), rng);
        std::array<int, 5> c{deck[0], deck[1], deck[2], deck[3], deck[4]};
        // Every fourth hand is made a flush, so the flush rules are tried often enough.
        if (i % 4 == 0) {
            const int suit = static_cast<int>(rng() % 4);
            std::vector<int> ranks{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
            std::shuffle(ranks.begin(), ranks.end(), rng);
            for (std::size_t k = 0; k < 4; ++k)
                c[k] = suit * 13 + ranks[k];
            c[4] = (i % 8 == 0 ? suit : (suit + 1) % 4) * 13 + ranks[4];
        }
        const std::array<int, 4> f{c[0], c[1], c[2], c[3]};
        ASSERT_EQ(ShowScore::hand(f.data(), c[4]), plainShow(f, c[4], false)) << i;
        ASSERT_EQ(ShowScore::crib(f.data(), c[4]), plainShow(f, c[4], true)) << i;
    }
}

TEST(ShowScore, KnownShows)
{
    struct Case { std::array<int, 4> four; const char* starter; int hand; int crib; };
    const Case cases[] = {
        {four("5D", "5H", "5C", "JS"), "5S", 29, 29},
        {four("3D", "3H", "4C", "5S"), "9D", 12, 12},
        // Four hearts: a flush of 5 with a heart, of 4 in a hand only with a club.
        {four("2H", "6H", "8H", "QH"), "KH", 5, 5},
        {four("2H", "6H", "8H", "QH"), "KC", 4, 0},
        // A jack of the start card's suit is the nob, in a crib too.
        {four("JD", "3C", "4S", "7H"), "9D", 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShowScore::hand(c.four.data(), cid(c.starter)), c.hand) << c.starter;
        EXPECT_EQ(ShowScore::crib(c.four.data(), cid(c.starter)), c.crib) << c.starter;
    }
}

TEST(ExpectedHand, EqualsThePlainCountOverTheFortySixStartCards)
{
    struct Case { std::array<int, 4> kept; std::array<int, 2> thrown; };
    const Case cases[] = {
        {four("5D", "5H", "5C", "JS"), {cid("2D"), cid("3H")}},
        {four("2S", "AS", "JS", "TS"), {cid("3D"), cid("9C")}},
        {four("3D", "2S", "AS", "TS"), {cid("9C"), cid("JS")}},
        {four("KS", "6D", "7C", "8D"), {cid("AS"), cid("5C")}},
        {four("7H", "7D", "8C", "8S"), {cid("KD"), cid("QH")}},
        {four("JH", "QH", "KH", "AH"), {cid("4C"), cid("9D")}},
        {four("2C", "4D", "6H", "8S"), {cid("TC"), cid("QD")}},
    };
    for (const Case& c : cases) {
        int sum = 0;
        int starters = 0;
        for (int s = 1; s <= 52; ++s) {
            if (std::find(c.kept.begin(), c.kept.end(), s) != c.kept.end() ||
                std::find(c.thrown.begin(), c.thrown.end(), s) != c.thrown.end())
                continue;
            sum += plainShow(c.kept, s, false);
            ++starters;
        }
        ASSERT_EQ(starters, 46);
        EXPECT_NEAR(ExpertDiscard::expectedHand(c.kept, c.thrown), sum / 46.0, 1e-12) << c.kept[0];
    }
    // 5 5 5 J keeps at least 14 (six fifteens and the pair royal) with any start card.
    EXPECT_GT(ExpertDiscard::expectedHand(four("5D", "5H", "5C", "JS"), {cid("2D"), cid("3H")}), 14.0);
}

TEST(PileScore, AgreesWithTheScoreCalculatorOnRandomPiles)
{
    std::mt19937 rng(9);
    for (int i = 0; i < 20000; ++i) {
        RFBHandClass pile;
        std::vector<std::int8_t> ranks;
        int count = 0;
        const int n = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < n; ++k) {
            // Low ranks often, so pairs and runs turn up; the suit does not matter here.
            const int rank = 1 + static_cast<int>(rng() % (i % 2 == 0 ? 6 : 13));
            if (count + (rank > 10 ? 10 : rank) > 31)
                break;
            count += rank > 10 ? 10 : rank;
            pile.addCard(static_cast<int>(rng() % 4) * 13 + rank);
            ranks.push_back(static_cast<std::int8_t>(rank));
        }
        int expected = 0;
        ScoreCalculator::scoreOnTable(pile, 0, &expected);
        ASSERT_EQ(pileScore(ranks.data(), static_cast<int>(ranks.size()), count), expected) << i;
    }
}
