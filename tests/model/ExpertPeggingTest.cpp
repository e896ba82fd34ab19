#include "TestCards.h"

#include "model/ExpertPegging.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> ids(std::initializer_list<const char*> names)
{
    std::vector<int> out;
    for (const char* n : names)
        out.push_back(cid(n));
    return out;
}

// A position of the first count: the opponent laid every other card of the pile, ending with the top.
PeggingView firstCount(std::initializer_list<const char*> hand, std::initializer_list<const char*> pile)
{
    PeggingView v;
    v.hand = ids(hand);
    v.pile = ids(pile);
    v.theirCards = 4 - static_cast<int>((v.pile.size() + 1) / 2);
    return v;
}

// A position of a later count, where the seat knows its four kept cards and the start card, and the
// opponent holds one card.
PeggingView laterCount(std::initializer_list<const char*> hand, std::initializer_list<const char*> pile,
                       std::initializer_list<const char*> played, std::initializer_list<const char*> kept,
                       const char* starter)
{
    PeggingView v;
    v.hand = ids(hand);
    v.pile = ids(pile);
    v.played = ids(played);
    v.kept = ids(kept);
    v.starter = cid(starter);
    v.theirCards = 1;
    return v;
}

}

TEST(ExpertPegging, DecidesTheWeakPositionsWell)
{
    struct Case { std::initializer_list<const char*> hand, pile; const char* expected; const char* why; };
    const Case cases[] = {
        {{"3S", "4S"}, {"9C", "5D", "5S", "8D"}, "4S", "31 at count 27"},
        {{"AH", "9H"}, {"5C", "7D", "KS"}, "9H", "31 at count 22"},
        {{"AH", "KD", "9H"}, {"5C", "7D", "KS"}, "9H", "31 whatever the hand order"},
        {{"9H", "KD", "AH"}, {"5C", "7D", "KS"}, "9H", "31 whatever the hand order"},
        {{"KD", "8C"}, {"9H", "2S"}, "8C", "the king leaves 21 for a ten to make 31"},
        {{"AS", "2C", "3D"}, {"AD", "3S"}, "2C", "a run of three beats a pair"},
        {{"4D", "KS"}, {"AS"}, "KS", "the four leaves 5 for a ten to make 15"},
        {{"4S", "KD"}, {"AS"}, "KD", "the same with the suits changed"},
    };
    for (const Case& c : cases) {
        const int laid = ExpertPegging::choose(firstCount(c.hand, c.pile));
        EXPECT_EQ(laid, cid(c.expected)) << c.why;
    }
    // Leading from TH 5D TC QC: not the five, which any of sixteen tens turns into 15.
    const int lead = ExpertPegging::choose(firstCount({"TH", "5D", "TC", "QC"}, {}));
    EXPECT_NE(lead, cid("5D"));
    EXPECT_NE(lead, 0);
}

TEST(ExpertPegging, CountsThePointForTheLastCardOfTheDeal)
{
    // Seen in play: each of these gave the last card of the deal away in its figures, since the
    // search stopped on that card before the count was over.
    struct Case { std::initializer_list<const char*> hand, pile; bool dealer; int myScore, theirScore; const char* expected; const char* why; };
    const Case cases[] = {
        {{"AS", "AH", "3S"}, {"8S", "QC", "KC"}, true, 0, 0, "3S", "31 now rather than an ace"},
        {{"AS", "AH", "3S"}, {"8S", "QC", "KC"}, false, 0, 0, "3S", "the same for the non-dealer"},
        {{"AH", "AS", "3S"}, {"8S", "QC", "KC"}, true, 40, 60, "3S", "whatever the hand order"},
        {{"AS", "AH", "3S"}, {"8S", "QC", "KC"}, true, 95, 100, "3S", "near the end of a game"},
        {{"AS", "AH", "3S"}, {"8S", "QC", "KC"}, false, 95, 100, "3S", "near the end, the non-dealer"},
        {{"5H", "JS", "QC"}, {"3H", "6S", "7S"}, false, 0, 0, "5H", "the run of three"},
        {{"5H", "JS", "QC"}, {"3H", "6S", "7S"}, true, 0, 0, "5H", "the run of three as dealer"},
    };
    for (const Case& c : cases) {
        PeggingView v = firstCount(c.hand, c.pile);
        v.dealer = c.dealer;
        v.myScore = c.myScore;
        v.theirScore = c.theirScore;
        EXPECT_EQ(ExpertPegging::choose(v), cid(c.expected)) << c.why;
    }
}

TEST(ExpertPegging, LaysNothingWhenNoCardFits)
{
    EXPECT_EQ(ExpertPegging::choose(firstCount({"KH", "QH"}, {"TD", "KC", "5H"})), 0);
    EXPECT_EQ(ExpertPegging::choose(firstCount({}, {"TD"})), 0);
    EXPECT_TRUE(ExpertPegging::options(firstCount({"KH", "QH"}, {"TD", "KC", "5H"})).empty());
}

TEST(ExpertPegging, OffersEachRankOnceBestFirst)
{
    const std::vector<PeggingOption> opts = ExpertPegging::options(firstCount({"7D", "7S", "8C", "KH"}, {"6H"}));
    ASSERT_EQ(opts.size(), 3u);
    for (std::size_t i = 1; i < opts.size(); ++i)
        EXPECT_GE(opts[i - 1].value, opts[i].value);
    // The first seven in hand order stands for both.
    for (const PeggingOption& o : opts)
        EXPECT_NE(o.card, cid("7S"));
}

TEST(ExpertPegging, AnOpponentThatCouldNotFollowIsNotFearedThisCount)
{
    // Count 27 after our own 7: the opponent could not follow, so it holds nothing below 5, and the
    // 2 (count 29) is sure of the last card instead of offering a 2 for 31.
    PeggingView v = firstCount({"4H", "2C"}, {"TD", "QS", "7C"});
    v.theirCards = 2;
    auto valueOfTwo = [&] {
        for (const PeggingOption& o : ExpertPegging::options(v))
            if (o.card == cid("2C"))
                return o.value;
        return -100.0;
    };
    const double feared = valueOfTwo();
    v.mineOnTop = 1;
    EXPECT_GT(valueOfTwo(), feared + 0.5);
    EXPECT_EQ(ExpertPegging::choose(v), cid("4H"));
}

TEST(ExpertPegging, NearTheEndPlaysToWinRatherThanForPoints)
{
    // The non-dealer's show of 7 takes it from 116 to 121 first, unless the dealer, at 119, pegs
    // two points before. The 8 makes 15 but opens 8-8, 6-7-8 and 7-8-9 to the dealer's last card;
    // the king risks only a pair of kings.
    PeggingView v = laterCount({"8C", "KD"}, {"7H"}, {"5S", "9D", "4C", "QH"}, {"8C", "KD", "5S", "4C"}, "6H");
    v.myScore = 30;
    v.theirScore = 30;
    EXPECT_EQ(ExpertPegging::choose(v), cid("8C"));
    v.myScore = 116;
    v.theirScore = 119;
    EXPECT_EQ(ExpertPegging::choose(v), cid("KD"));
}

TEST(ExpertPegging, TheMasterKeepsInMindWhereTheOpponentSaidGoThisDeal)
{
    // The first count, 8D QC TD AC, ended on our ace at 29: the opponent held nothing of 2 or
    // less, so its last card cannot be the ace that would make 15 on our 4: the 4 is safe.
    PeggingView v = laterCount({"4S", "QH"}, {"TC"}, {"8D", "QC", "TD", "AC"}, {"QC", "AC", "4S", "QH"}, "2C");
    v.dealer = true;
    EXPECT_EQ(ExpertPegging::choose(v, ShowOdds::shipped(), ExpertPegging::MASTER), cid("4S"));
    PeggingStyle forgetful = ExpertPegging::MASTER;
    forgetful.recallsPasses = false;
    EXPECT_EQ(ExpertPegging::choose(v, ShowOdds::shipped(), forgetful), cid("QH"));
    // Without its kept cards a seat cannot tell whose the laid cards were, and recalls nothing.
    v.kept.clear();
    EXPECT_EQ(ExpertPegging::choose(v, ShowOdds::shipped(), ExpertPegging::MASTER), cid("QH"));
}
