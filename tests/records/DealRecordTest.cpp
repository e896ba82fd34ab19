/*
 * Checks the records of deals and games as plain values, without a lobby or a database. Most tests
 * start from sampleDeal, a consistent deal, and either read values derived from it or spoil one
 * thing and expect a refusal. The game test walks the score limits at which a loss becomes a
 * skunk.
 */
#include "records/DealRecord.h"
#include "records/GameRecord.h"
#include "records/SampleDeal.h"

#include <gtest/gtest.h>


TEST(DealRecordTest, KeptCardsAreTheDealtLessTheCrib)
{
    const DealRecord deal = sampleDeal();
    // Seat 0 was dealt 1, 5, 18, 30, 44, 52 and laid away 1 and 5; the rest keeps the order of the
    // deal.
    EXPECT_EQ(deal.keptBy(0), (std::vector<int>{18, 30, 44, 52}));
    EXPECT_EQ(deal.keptBy(1), (std::vector<int>{24, 37, 40, 13}));
    EXPECT_TRUE(deal.keptBy(2).empty());
    EXPECT_EQ(deal.points[1].total(), 12);
}

TEST(DealRecordTest, ConsistencyCatchesImpossibleDeals)
{
    EXPECT_TRUE(sampleDeal().isConsistent());
    struct Case {
        const char* what;
        void (*spoil)(DealRecord&);
    };
    const Case cases[] = {
        {"a card twice", [](DealRecord& d) { d.dealt[1][0] = 1; }},
        {"the starter dealt too", [](DealRecord& d) { d.starterId = 52; }},
        {"no such card", [](DealRecord& d) { d.dealt[0][2] = 53; }},
        {"a crib card nobody had", [](DealRecord& d) { d.crib[0] = 49; }},
        {"a card pegged by the other seat", [](DealRecord& d) { d.pegging[0].seat = 1; }},
        {"a crib card pegged", [](DealRecord& d) { d.pegging[0].cardId = 1; }},
        {"a third seat deals", [](DealRecord& d) { d.dealerSeat = 2; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that one spoiled field cannot hide that another goes
        // unnoticed.
        DealRecord deal = sampleDeal();
        c.spoil(deal);
        EXPECT_FALSE(deal.isConsistent()) << c.what;
    }
}

TEST(DealRecordTest, CardBytesRoundTripAndRefuseWhatIsNoCard)
{
    const DealRecord deal = sampleDeal();
    EXPECT_EQ(CardBytes::toCards(CardBytes::fromCards(deal.dealt[0])), deal.dealt[0]);
    EXPECT_EQ(CardBytes::toPegging(CardBytes::fromPegging(deal.pegging)), deal.pegging);
    EXPECT_FALSE(CardBytes::toCards({1, 0, 3}));
    EXPECT_FALSE(CardBytes::toCards({53}));
    // Pegging is stored as pairs of seat and card: here card 5 of seat 0 is followed by half a
    // pair, and below the seat is 2.
    EXPECT_FALSE(CardBytes::toPegging({0, 5, 1}));
    EXPECT_FALSE(CardBytes::toPegging({2, 5}));
}

TEST(GameRecordTest, SkunksFollowTheLosersScore)
{
    GameRecord game;
    game.winnerSeat = 0;
    const std::pair<int, GameRecord::Skunk> cases[] = {{91, GameRecord::Skunk::None}, {90, GameRecord::Skunk::Single},
                                                       {61, GameRecord::Skunk::Single}, {60, GameRecord::Skunk::Double}};
    for (const auto& [loser, skunk] : cases) {
        game.scores = {121, loser};
        EXPECT_EQ(game.skunk(), skunk) << loser;
    }
    // The scores are still 121 to 60 from the last case, a double skunk, so None comes from the
    // missing winner alone.
    game.winnerSeat = -1;
    EXPECT_EQ(game.skunk(), GameRecord::Skunk::None);
}
