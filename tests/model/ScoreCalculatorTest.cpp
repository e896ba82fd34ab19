/*
 * Pins down the scoring functions by exact result: which lines they return, in what order, with
 * which cards, and what total they store through the pointer. Hands are built from ids or card
 * names, scored, and flattened into a simple comparable form. The start card, where there is one,
 * is the fifth and last card added, and the flush and nob cases depend on that position. Show
 * scoring and pegging are tested apart, since a show counts every combination in the hand while
 * pegging looks at what the last card played completes. The text table and the subset and pair
 * searches are covered first.
 */
#include "TestCards.h"

#include "model/Algorithms.h"
#include "model/GameText.h"
#include "model/ScoreCalculator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One scoring line reduced to what the tests compare. The defaulted equality also compares the
// order of the ids, so a line with the right cards in another order fails.
struct Line {
    int textId;
    int points;
    std::vector<int> ids;
    bool operator==(const Line&) const = default;
};

std::vector<Line> linesOf(const std::vector<RFBHandClass>& lines, int seat)
{
    std::vector<Line> out;
    for (const RFBHandClass& l : lines) {
        // Each line must carry the seat it was asked for and a count that matches its cards. These
        // checks do not stop the test, so the caller still gets the full list to compare.
        EXPECT_EQ(l.id, seat);
        EXPECT_EQ(l.count, static_cast<int>(l.cards.size()));
        out.push_back({l.textId, l.score, cardIds(l)});
    }
    return out;
}

std::vector<int> ids(std::initializer_list<const char*> names)
{
    return cardIds(handOfNames(names));
}

// The whole show the way the round rules score a hand (crib=false) or a crib (crib=true).
int showTotal(const RFBHandClass& h, bool crib)
{
    // Each scorer overwrites t instead of adding to it, so t has to be added to sum after every
    // call. The nob's share is added in the return.
    int t = 0, sum = 0;
    ScoreCalculator::getScoresFor15(h, 1, &t);
    sum += t;
    ScoreCalculator::calculateScoreForFlush(h, 1, &t, crib);
    sum += t;
    ScoreCalculator::calculateScoreForPairs(h, 1, &t);
    sum += t;
    ScoreCalculator::calculateScoreForSequences(h, 1, &t);
    sum += t;
    ScoreCalculator::calculateScoreForTheNob(h, 1, &t);
    return sum + t;
}

}

TEST(GameText, EveryTextAndUnknownIds)
{
    // Ids 8 and 9 share one text although the flush tests tell their lines apart by id. Ids
    // outside 1 to 14 give an empty string, on both sides of the range.
    const std::pair<int, std::string> cases[] = {
        {1, "%d for 15"}, {2, "%d for 31"}, {3, "%d for Double Royal Pair"}, {4, "%d for Royal Pair"},
        {5, "%d for Pair"}, {6, "%d for Run"}, {7, "%d for Last Card"}, {8, "%d for Flush"},
        {9, "%d for Flush"}, {10, "%d for Run"}, {11, "%d for Nob"}, {12, "%d for his heels"},
        {13, "GO"}, {14, "Game Over!"}, {0, ""}, {15, ""}, {-1, ""}, {1000, ""},
    };
    for (const auto& [id, text] : cases)
        EXPECT_EQ(GameText::getTextForID(id), text) << id;
    EXPECT_EQ(GameText::getGoPointText(), "%d for Go");
}

TEST(Algorithms, SubsetSearchVisitsPositionsDepthFirst)
{
    // Aces make every subset sum distinct by size only, so target 1..5 exposes the visiting order.
    std::vector<std::vector<int>> out;
    // All three ids are aces worth 1, so target 2 takes each pair of positions: first with second,
    // first with third, then second with third.
    Algorithms::subset_sum({1, 14, 27}, 2, out);
    EXPECT_EQ(out, (std::vector<std::vector<int>>{{1, 14}, {1, 27}, {14, 27}}));
    out.clear();
    // Ids are turned into card values before adding: 5 and 18 are both fives and 10 is a ten,
    // which gives two fifteens. The result still holds the ids, not the values.
    Algorithms::subset_sum({5, 18, 10}, 15, out);
    EXPECT_EQ(out, (std::vector<std::vector<int>>{{5, 10}, {18, 10}}));
    out.clear();
    Algorithms::subset_sum({}, 15, out);
    EXPECT_TRUE(out.empty());
    // Court cards count ten: the king (13) and the jack (24) with the ace (1) make 10 + 1 + 10 =
    // 21.
    EXPECT_EQ(Algorithms::sumOfNumbers({13, 1, 24}), 21);
}

TEST(Algorithms, FindPairsGroupsByRankInOrderOfFirstCard)
{
    std::vector<std::vector<int>> out;
    // The sevens come first because 7D is the first card of the input, even though three is the
    // lower rank. The single king forms no group.
    Algorithms::findPairs({cid("7D"), cid("3H"), cid("7S"), cid("3C"), cid("7H"), cid("KD")}, out);
    EXPECT_EQ(out, (std::vector<std::vector<int>>{{cid("7D"), cid("7S"), cid("7H")}, {cid("3H"), cid("3C")}}));
}

TEST(ScoreCalculator, TwentyNineHand)
{
    RFBHandClass h;
    // Three fives, the jack of spades, then the five of spades as the start card. The total is 16
    // for eight fifteens, 12 for four of a kind and 1 for the nob, which makes 29.
    for (int id : {5, 18, 31, 50, 44})
        h.addCard(id);
    int t = -1;
    std::vector<Line> fifteens = linesOf(ScoreCalculator::getScoresFor15(h, 3, &t), 3);
    EXPECT_EQ(t, 16);
    const std::vector<std::vector<int>> expected = {
        {5, 18, 31}, {5, 18, 44}, {5, 31, 44}, {5, 50}, {18, 31, 44}, {18, 50}, {31, 50}, {50, 44},
    };
    // Stops the test on a wrong size, since the loop below indexes eight elements.
    ASSERT_EQ(fifteens.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(fifteens[i], (Line{TEXT_FIFTEEN, 2, expected[i]})) << i;

    EXPECT_EQ(linesOf(ScoreCalculator::calculateScoreForPairs(h, 3, &t), 3),
              (std::vector<Line>{{TEXT_DOUBLE_ROYAL_PAIR, 12, {5, 18, 31, 44}}}));
    EXPECT_EQ(t, 12);
    EXPECT_EQ(linesOf(ScoreCalculator::calculateScoreForTheNob(h, 3, &t), 3), (std::vector<Line>{{TEXT_NOB, 1, {50}}}));
    EXPECT_EQ(t, 1);
    EXPECT_TRUE(ScoreCalculator::calculateScoreForSequences(h, 3, &t).empty());
    EXPECT_EQ(t, 0);
    EXPECT_EQ(showTotal(h, false), 29);
}

TEST(ScoreCalculator, DoubleRun)
{
    RFBHandClass h;
    // 3D, 3H, 4C, 5S and 9D. The fifteens are 3+3+4+5 and 3+3+9, worth 4; the pair adds 2 and the
    // two runs of three add 6, so the show is 12.
    for (int id : {3, 16, 30, 44, 9})
        h.addCard(id);
    int t = -1;
    EXPECT_EQ(linesOf(ScoreCalculator::getScoresFor15(h, 1, &t), 1),
              (std::vector<Line>{{TEXT_FIFTEEN, 2, {3, 16, 30, 44}}, {TEXT_FIFTEEN, 2, {3, 16, 9}}}));
    EXPECT_EQ(linesOf(ScoreCalculator::calculateScoreForPairs(h, 1, &t), 1), (std::vector<Line>{{TEXT_PAIR, 2, {3, 16}}}));
    EXPECT_EQ(linesOf(ScoreCalculator::calculateScoreForSequences(h, 1, &t), 1),
              (std::vector<Line>{{TEXT_SEQUENCE, 3, {3, 30, 44}}, {TEXT_SEQUENCE, 3, {16, 30, 44}}}));
    EXPECT_EQ(t, 6);
    EXPECT_EQ(showTotal(h, false), 12);
}

TEST(ScoreCalculator, RunTotalsForShowHands)
{
    struct Case { std::vector<const char*> cards; int runs; };
    // The total is the run length times the number of ways to pick one card of each rank. For 3 3
    // 4 4 5 that is 3 * 2 * 2 * 1 = 12. The two cards 5 and 6 after a gap add nothing to A 2 3.
    const Case cases[] = {
        {{"3D", "3H", "3C", "4S", "5D"}, 9},   // triple run
        {{"3D", "3H", "4C", "4S", "5D"}, 12},  // double double run
        {{"3D", "4H", "5C", "5S", "6D"}, 8},   // double run of four
        {{"AD", "2H", "3C", "4S", "5D"}, 5},
        {{"QD", "KH", "AC", "2S", "5D"}, 0},   // the ace never follows the king
        {{"9D", "TH", "JC", "QS", "KD"}, 5},
        {{"AD", "2H", "3C", "5S", "6D"}, 3},
        {{"7D", "2H", "8C", "9S", "KD"}, 3},   // unsorted hand order
        {{"2D", "4H", "6C", "8S", "TD"}, 0},
        {{"4D", "5H"}, 0},
    };
    for (const Case& c : cases) {
        RFBHandClass h;
        for (const char* n : c.cards)
            h.addCard(cid(n));
        int t = -1;
        ScoreCalculator::calculateScoreForSequences(h, 1, &t);
        EXPECT_EQ(t, c.runs) << c.cards[0] << c.cards[1];
    }
}

TEST(ScoreCalculator, TripleRunGivesThreeDistinctLines)
{
    RFBHandClass h = handOfNames({"3D", "3H", "3C", "4S", "5D"});
    int t = 0;
    // Duplicate ranks give one line per choice of card, in the order the threes stand in the hand,
    // and not a single line worth 9.
    EXPECT_EQ(linesOf(ScoreCalculator::calculateScoreForSequences(h, 1, &t), 1),
              (std::vector<Line>{{TEXT_SEQUENCE, 3, ids({"3D", "4S", "5D"})},
                                 {TEXT_SEQUENCE, 3, ids({"3H", "4S", "5D"})},
                                 {TEXT_SEQUENCE, 3, ids({"3C", "4S", "5D"})}}));
}

TEST(ScoreCalculator, FlushInHandAndCrib)
{
    struct Case { std::vector<const char*> cards; bool crib; std::vector<Line> lines; };
    const Case cases[] = {
        {{"2H", "5H", "9H", "KH", "7H"}, false, {{TEXT_FLUSH_FIVE, 5, ids({"2H", "5H", "9H", "KH", "7H"})}}},
        {{"2H", "5H", "9H", "KH", "7H"}, true, {{TEXT_FLUSH_FIVE, 5, ids({"2H", "5H", "9H", "KH", "7H"})}}},
        {{"2H", "5H", "9H", "KH", "7C"}, false, {{TEXT_FLUSH_FOUR, 4, ids({"2H", "5H", "9H", "KH"})}}},
        {{"2H", "5H", "9H", "KH", "7C"}, true, {}},
        {{"2H", "5H", "9C", "KH", "7H"}, false, {}},    // the start card cannot make a four-card flush
        {{"2H", "5H", "9H", "KH"}, true, {{TEXT_FLUSH_FIVE, 5, ids({"2H", "5H", "9H", "KH"})}}},
        {{"2H", "5H", "9H"}, false, {}},
    };
    for (const Case& c : cases) {
        RFBHandClass h;
        for (const char* n : c.cards)
            h.addCard(cid(n));
        int t = -1;
        std::vector<Line> got = linesOf(ScoreCalculator::calculateScoreForFlush(h, 2, &t, c.crib), 2);
        EXPECT_EQ(got, c.lines) << c.cards.size() << c.crib;
        // A flush yields at most one line in these cases, so its points are the whole total. A
        // crib with four hearts and a club gets none, where a hand gets 4.
        EXPECT_EQ(t, c.lines.empty() ? 0 : c.lines[0].points);
    }
}

TEST(ScoreCalculator, Nob)
{
    struct Case { std::vector<const char*> cards; int total; };
    // The jack must be among the first four cards and match the suit of the fifth: JH scores with
    // 7H as the start card, JD does not.
    const Case cases[] = {
        {{"JH", "2C", "3S", "8D", "7H"}, 1},
        {{"2C", "3S", "8D", "JD", "7H"}, 0},   // a jack of another suit
        {{"2C", "3S", "8D", "9D", "JH"}, 0},   // the start card itself
        {{"JH", "2C", "3S", "8D"}, 0},         // four cards: no start card
    };
    for (const Case& c : cases) {
        RFBHandClass h;
        for (const char* n : c.cards)
            h.addCard(cid(n));
        int t = -1;
        ScoreCalculator::calculateScoreForTheNob(h, 1, &t);
        EXPECT_EQ(t, c.total) << c.cards[0];
    }
}

TEST(ScoreCalculator, PeggingPiles)
{
    struct Case { std::vector<const char*> pile; std::vector<std::pair<int, int>> lines; };
    // Only combinations that end with the last card count, and the fifteen comes first in the
    // list. In 7 3 5 4 the last three cards form a run although they were not played in order, and
    // the 7 stays out. In 9 8 9 the eight separates the nines, so there is no pair.
    const Case cases[] = {
        {{"7D", "8H"}, {{TEXT_FIFTEEN, 2}}},
        {{"5D", "5H", "5C"}, {{TEXT_FIFTEEN, 2}, {TEXT_ROYAL_PAIR, 6}}},
        {{"4D", "2H", "3C", "5S"}, {{TEXT_RUN, 4}}},
        {{"4D", "2H", "3C", "3S"}, {{TEXT_PAIR, 2}}},
        {{"KD", "QH", "JC"}, {{TEXT_RUN, 3}}},
        {{"2D", "2H", "2C", "2S"}, {{TEXT_DOUBLE_ROYAL_PAIR, 12}}},
        {{"9D", "9H"}, {{TEXT_PAIR, 2}}},
        {{"9D", "8H", "9C"}, {}},
        {{"AD", "3H", "2C", "5S", "4D"}, {{TEXT_FIFTEEN, 2}, {TEXT_RUN, 5}}},
        {{"6D", "3H", "5C", "4S"}, {{TEXT_RUN, 4}}},
        {{"7D", "3H", "5C", "4S"}, {{TEXT_RUN, 3}}},
        {{"QD", "KH", "AC"}, {}},
        {{"5D"}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        RFBHandClass pile;
        for (const char* n : c.pile)
            pile.addCard(cid(n));
        int t = -1;
        std::vector<RFBHandClass> lines = ScoreCalculator::scoreOnTable(pile, 4, &t);
        std::vector<std::pair<int, int>> got;
        int sum = 0;
        for (const RFBHandClass& l : lines) {
            EXPECT_EQ(l.id, 4);
            // Pegging lines carry no cards, unlike the lines of a show, so a reader of them can
            // rely on the text id and score only.
            EXPECT_TRUE(l.cards.empty());
            got.emplace_back(l.textId, l.score);
            sum += l.score;
        }
        EXPECT_EQ(got, c.lines) << (c.pile.empty() ? "empty" : c.pile.back());
        EXPECT_EQ(t, sum);
    }
}

TEST(ScoreCalculator, ThirtyOneIsScoredOnlyAtTheEndOfTheCount)
{
    // 10 + 10 + 10 + 1 = 31, with no pair or run at the end, so scoreOnTable must return nothing.
    // The two points come from scoreForLastCard alone; a caller that skipped it would lose them.
    RFBHandClass pile = handOfNames({"KD", "QH", "TC", "AS"});
    int t = -1;
    EXPECT_TRUE(ScoreCalculator::scoreOnTable(pile, 1, &t).empty());
    EXPECT_EQ(t, 0);
    std::vector<RFBHandClass> end = ScoreCalculator::scoreForLastCard(pile, 1, &t);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].textId, TEXT_THIRTY_ONE);
    EXPECT_EQ(end[0].score, 2);
    EXPECT_EQ(t, 2);

    // Without the ace the count stops at 30, and the same function gives one point for the last
    // card instead of two.
    RFBHandClass thirty = handOfNames({"KD", "QH", "TC"});
    end = ScoreCalculator::scoreForLastCard(thirty, 1, &t);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].textId, TEXT_LAST_CARD);
    EXPECT_EQ(end[0].score, 1);
    EXPECT_EQ(t, 1);
}

TEST(ScoreCalculator, EmptyHandScoresNothing)
{
    RFBHandClass empty;
    using Scorer = std::function<std::vector<RFBHandClass>(const RFBHandClass&, int, int*)>;
    // The flush scorer takes a fourth argument, so a lambda fixes it to false and lets it share
    // the common signature.
    const Scorer scorers[] = {
        ScoreCalculator::getScoresFor15, ScoreCalculator::calculateScoreForPairs,
        ScoreCalculator::calculateScoreForSequences, ScoreCalculator::calculateScoreForTheNob,
        ScoreCalculator::scoreOnTable,
        [](const RFBHandClass& h, int s, int* t) { return ScoreCalculator::calculateScoreForFlush(h, s, t, false); },
    };
    for (const Scorer& s : scorers) {
        // Starting from 99 proves that each scorer writes the zero itself even when it returns no
        // lines.
        int t = 99;
        EXPECT_TRUE(s(empty, 1, &t).empty());
        EXPECT_EQ(t, 0);
    }
}
