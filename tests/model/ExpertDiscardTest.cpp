/*
 * Checks how a six-card cribbage deal is split into four cards to keep and two to throw. The
 * helpers turn card names into ids and set up the seat and score, then ExpertDiscard::rank returns
 * the possible throws with the best first. Some tests look at the whole ranking and recompute its
 * figures from the crib table, others only at the front entry. Thrown pairs are compared as sets,
 * because the order of the two cards in a throw carries no meaning. The two value tables are also
 * tested directly, since the totals are built from them.
 */
#include "TestCards.h"

#include "model/CribValueTable.h"
#include "model/ExpertDiscard.h"
#include "model/PegValueTable.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

namespace {

// Expects at most six names, as the index is not checked against the array's end. With fewer, the
// remaining places stay 0.
std::array<int, 6> six(std::initializer_list<const char*> names)
{
    std::array<int, 6> out{};
    std::size_t i = 0;
    for (const char* n : names)
        out[i++] = cid(n);
    return out;
}

// Takes the front of the ranking, so it relies on rank returning the best choice first and at
// least one choice.
std::set<int> thrownBy(const std::array<int, 6>& cards, const DiscardSituation& s)
{
    const DiscardChoice best = ExpertDiscard::rank(cards, s).front();
    return {best.thrown[0], best.thrown[1]};
}

std::set<int> cards(std::initializer_list<const char*> names)
{
    std::set<int> out;
    for (const char* n : names)
        out.insert(cid(n));
    return out;
}

// The scores default to 0-0, so a test that passes only the seat is far from the end of the game.
DiscardSituation as(bool dealer, int mine = 0, int theirs = 0)
{
    DiscardSituation s;
    s.dealer = dealer;
    s.myScore = mine;
    s.theirScore = theirs;
    return s;
}

}

TEST(ExpertDiscard, RanksAllFifteenWaysByHandPlusOrMinusCrib)
{
    const std::array<int, 6> dealt = six({"KS", "6D", "AS", "7C", "8D", "5C"});
    for (bool dealer : {true, false}) {
        const std::vector<DiscardChoice> ranked = ExpertDiscard::rank(dealt, as(dealer));
        ASSERT_EQ(ranked.size(), 15u);
        // Two cards out of six can be chosen in 6 * 5 / 2 = 15 ways. A repeated pair would
        // collapse in this set of sets, so a size of 15 at the end proves that no throw is listed
        // twice.
        std::set<std::set<int>> distinct;
        for (std::size_t i = 0; i < ranked.size(); ++i) {
            const DiscardChoice& c = ranked[i];
            distinct.insert({c.thrown[0], c.thrown[1]});
            const double crib = CribValueTable::shipped().value(c.thrown[0], c.thrown[1], dealer);
            // The table gives the crib's worth to whoever owns it, and the choice stores it from
            // the seat's own side: a crib worth 4 counts as +4 for the dealer and -4 for the
            // non-dealer.
            EXPECT_NEAR(c.crib, dealer ? crib : -crib, 1e-12);
            EXPECT_NEAR(c.total, c.hand + c.crib, 1e-12);
            EXPECT_NEAR(c.hand, ExpertDiscard::expectedHand(c.kept, c.thrown), 1e-12);
            if (i > 0) {
                EXPECT_GE(ranked[i - 1].total, c.total);
            }
        }
        EXPECT_EQ(distinct.size(), 15u);
    }
}

TEST(ExpertDiscard, ThrowsDifferentlyIntoItsOwnCribAndTheOpponents)
{
    // The same six cards are ranked from both seats. The pone is the non-dealer, whose throw goes
    // to the opponent's crib.
    struct Case { std::array<int, 6> dealt; std::set<int> asDealer; std::set<int> asPone; };
    const Case cases[] = {
        // A five and a king make a good crib of one's own; to the opponent, ace and king instead.
        {six({"KS", "6D", "AS", "7C", "8D", "5C"}), cards({"KS", "5C"}), cards({"KS", "AS"})},
        // 2-3 is worth a crib of one's own; the non-dealer breaks up its ten-nine-jack instead.
        {six({"3D", "2S", "AS", "9C", "JS", "TS"}), cards({"3D", "2S"}), cards({"9C", "JS"})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(thrownBy(c.dealt, as(true)), c.asDealer);
        EXPECT_EQ(thrownBy(c.dealt, as(false)), c.asPone);
    }
}

TEST(ExpertDiscard, CribTableValuesFivesAndPairsAboveFarApartCards)
{
    const CribValueTable& t = CribValueTable::shipped();
    for (bool dealer : {true, false}) {
        // The margin of 3 points must hold in both seats, so a table that merely orders the pairs
        // correctly but flattens the difference fails here.
        EXPECT_GT(t.get(5, 5, false, dealer), t.get(10, 13, false, dealer) + 3);
        EXPECT_GT(t.get(2, 3, false, dealer), t.get(1, 10, false, dealer));
        // The dealer throws to help its own crib, so the same pair is worth more beside its throw.
        EXPECT_GT(t.get(5, 5, false, false), t.get(5, 5, false, true));
    }
}

TEST(ExpertDiscard, NearTheEndTheNonDealerKeepsWhatReachesTheGoal)
{
    // At 108 the non-dealer, counting first, needs some 11 from its hand. On average 6-4-5-T is the
    // best keep; the spade flush 4-5-T-Q gets to 11 about twice as often.
    const std::array<int, 6> dealt = six({"8D", "6C", "4S", "5S", "TS", "QS"});
    const std::vector<DiscardChoice> early = ExpertDiscard::rank(dealt, as(false, 40, 40));
    const std::vector<DiscardChoice> late = ExpertDiscard::rank(dealt, as(false, 108, 60));
    EXPECT_EQ((std::set<int>{early[0].thrown[0], early[0].thrown[1]}), cards({"8D", "QS"}));
    // Far from the goal the win chance stays at exactly 0, which shows that the early choice was
    // not made by it.
    EXPECT_EQ(early[0].winChance, 0.0);
    EXPECT_EQ((std::set<int>{late[0].thrown[0], late[0].thrown[1]}), cards({"8D", "6C"}));
    EXPECT_GT(late[0].winChance, 0.5);
    // The late choice gives up average points: its total lies below that of the early one, so an
    // ordering by total alone would not have put it first.
    EXPECT_LT(late[0].total, early[0].total);
}

TEST(PegValueTable, EveryPairOfRanksHasItsOwnWeightAndTheShippedOnesLikeLowCardsForTheNonDealer)
{
    std::set<int> seen;
    for (int a = 1; a <= 13; ++a) {
        for (int b = a; b <= 13; ++b) {
            const int index = PegValueTable::pairIndex(a, b);
            EXPECT_EQ(index, PegValueTable::pairIndex(b, a));
            EXPECT_GE(index, 0);
            EXPECT_LT(index, PegValueTable::FEATURES);
            seen.insert(index);
        }
    }
    // The loops visit 13 + 12 + ... + 1 = 91 pairs. With the indices held in range above, a set as
    // large as FEATURES means that no weight is left without a pair.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(PegValueTable::FEATURES));
    // A feature counts how often a pair of ranks occurs among the four cards. Both fives pair with
    // the ten, so 5-10 counts 2, while 5-5 and 10-13 count 1.
    const PegValueTable::Features f = PegValueTable::features({cid("5D"), cid("5S"), cid("TH"), cid("KC")});
    EXPECT_EQ(f[static_cast<std::size_t>(PegValueTable::pairIndex(5, 5))], 1);
    EXPECT_EQ(f[static_cast<std::size_t>(PegValueTable::pairIndex(5, 10))], 2);
    EXPECT_EQ(f[static_cast<std::size_t>(PegValueTable::pairIndex(10, 13))], 1);

    // The non-dealer leads: small cards let it lead and follow safely and take the last card.
    const PegValueTable& shipped = PegValueTable::shipped();
    const std::array<int, 4> low = {cid("AD"), cid("2S"), cid("3H"), cid("4C")};
    const std::array<int, 4> tens = {cid("TD"), cid("JS"), cid("QH"), cid("KC")};
    EXPECT_GT(shipped.value(low, false), shipped.value(tens, false) + 1.0);
}

TEST(ExpertDiscard, WithAPeggingTableTheTotalCountsWhatTheKeepPegs)
{
    PegValueTable likesKings;
    PegValueTable::Features w{};
    // One weight of 50 is more than a cribbage hand can score, at most 29, so keeping both kings
    // must win over the better showing hands. The kept kings form one such pair, which gives 1 *
    // 50 as the pegging figure.
    w[static_cast<std::size_t>(PegValueTable::pairIndex(13, 13))] = 50;
    likesKings.set(false, w);
    const std::array<int, 6> dealt = six({"KS", "KH", "5D", "5C", "TH", "JD"});
    DiscardSituation s;
    const std::vector<DiscardChoice> ranked =
        ExpertDiscard::rank(dealt, s, CribValueTable::shipped(), ShowOdds::shipped(), &likesKings);
    const DiscardChoice& best = ranked.front();
    EXPECT_EQ(std::set<int>(best.kept.begin(), best.kept.end()).count(cid("KS")), 1u);
    EXPECT_EQ(std::set<int>(best.kept.begin(), best.kept.end()).count(cid("KH")), 1u);
    EXPECT_DOUBLE_EQ(best.pegging, 50);
    for (const DiscardChoice& c : ranked)
        EXPECT_DOUBLE_EQ(c.total, c.hand + c.crib + c.pegging);
    // Without a table nothing is added.
    for (const DiscardChoice& c : ExpertDiscard::rank(dealt, s))
        EXPECT_EQ(c.pegging, 0);
}
