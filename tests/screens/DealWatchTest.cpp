// The app's check of a deal against its seed, from the messages and states a server sends: what
// it takes for a fair deal and each way a deal can fail.
#include "model/DealReplay.h"
#include "model/DealShuffle.h"
#include "model/HandIds.h"
#include "screens/DealWatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr int kMe = 12;
constexpr int kBot = 66001;

// Only the first byte varies, so numbers from 0 to 255 give different seeds. The tests use 9 for
// the fair deal and 10 for a swapped one.
DealShuffle::Seed seedOf(int n)
{
    DealShuffle::Seed seed{};
    seed[0] = static_cast<unsigned char>(n);
    return seed;
}

// A game's first deal as a fair server plays it: the cut (the computer at place 3, then the
// player at place 20 of the 51 left), the deal and the start card, the player in seat `mySeat`.
struct FairDeal {
    explicit FairDeal(int mySeat) : replay(seed), mySeat(mySeat) {}

    // Builds the hands that the three states share: the deck's first, then the two players' in
    // seat order. The last flag is true for kBot's hand in either order.
    RFBGameStateClass table(GameStateStage stage) const
    {
        RFBGameStateClass s;
        s.hands.clear();
        s.createNewHandWithId(HAND_DECK, false, false);
        const int first = mySeat == 0 ? kMe : kBot;
        s.createNewHandWithId(first, true, first == kBot);
        s.createNewHandWithId(first == kMe ? kBot : kMe, true, first == kMe);
        s.setGameStage(stage);
        return s;
    }
    RFBGameStateClass cut() const
    {
        RFBGameStateClass s = table(STAGE_CUT_DONE);
        // The places are those seedMessage reports, in the same order: the opponent's 3, then the
        // player's 20. Change one and the other has to follow, or the fair deal fails.
        const std::vector<int> cards = *replay.cutCards({3, 20});
        s.getHandByID(kBot)->addCard(cards[0]);
        s.getHandByID(kMe)->addCard(cards[1]);
        return s;
    }
    // Only the player's own cards are filled in; the opponent's hand stays empty.
    RFBGameStateClass dealt() const
    {
        RFBGameStateClass s = table(STAGE_DISCARD);
        for (int card : replay.dealtTo(mySeat)) {
            s.getHandByID(kMe)->addCard(card);
        }
        return s;
    }
    RFBGameStateClass started() const
    {
        RFBGameStateClass s = table(STAGE_PEGGING);
        RfbCardClass starter(replay.starter());
        starter.faceUpPublic = true;
        s.getHandByID(HAND_DECK)->addCard(starter);
        return s;
    }
    RfbDealCommitmentMsg commitment() const { return {1, 1, DealShuffle::commitment(seed)}; }
    // The opponent's cut comes first, so in the altered cases below cuts[0] is kBot's, while
    // cuts[1] and pop_back concern the player's.
    RfbDealSeedMsg seedMessage() const { return {1, 1, seed, {{kBot, 3}, {kMe, 20}}}; }

    // Must stay declared before replay: members are initialised in the order of their declaration,
    // and replay is built from this seed.
    DealShuffle::Seed seed = seedOf(9);
    DealReplay replay;
    int mySeat;
};

// Plays one whole deal to a fresh watcher in the order commitment, cut place, three states, seed,
// and returns its verdict. An empty alter leaves the deal fair; otherwise it is called once for
// each state and has to check the stage itself if it means only one.
std::optional<DealWatch::Verdict> watch(const FairDeal& deal, const std::function<void(RFBGameStateClass&, RfbDealSeedMsg&)>& alter = {},
                                        int placeSent = 20)
{
    DealWatch watcher;
    watcher.commitment(deal.commitment());
    RFBGameStateClass cut = deal.cut();
    RFBGameStateClass dealt = deal.dealt();
    RFBGameStateClass started = deal.started();
    RfbDealSeedMsg seed = deal.seedMessage();
    if (alter) {
        // The seed message is altered once; the states each in their own stage.
        alter(dealt, seed);
        // Calls for the other two states get a throwaway message, so a change such as pop_back
        // reaches the real one a single time.
        RfbDealSeedMsg scratch = deal.seedMessage();
        alter(started, scratch);
        scratch = deal.seedMessage();
        alter(cut, scratch);
    }
    watcher.cutAt(placeSent, kMe);
    for (const RFBGameStateClass* s : {&cut, &dealt, &started}) {
        watcher.state(*s, kMe);
    }
    return watcher.seed(seed);
}

} // namespace

TEST(DealWatch, AFairDealPassesInEitherSeat)
{
    // In seat 0 the player's hand comes first and in seat 1 the opponent's, which changes the
    // cards dealtTo gives the player.
    for (int seat : {0, 1}) {
        const std::optional<DealWatch::Verdict> verdict = watch(FairDeal(seat));
        ASSERT_TRUE(verdict) << seat;
        EXPECT_TRUE(verdict->passed) << seat << ": " << verdict->problem;
        EXPECT_EQ(verdict->dealNumber, 1);
    }
}

TEST(DealWatch, EachWayADealCanBeFalseIsCaught)
{
    const FairDeal deal(0);
    struct Case {
        const char* name;
        std::function<void(RFBGameStateClass&, RfbDealSeedMsg&)> alter;
        // The place the player is said to have sent. The server's message keeps 20, so 19 alone
        // makes the two disagree.
        int placeSent;
        const char* says;
    };
    // After the first cut 51 cards are left, at places 0 to 50, so 51 is the first one outside.
    // That place also differs from the 20 sent, yet the expected words are those about the spread
    // deck.
    const Case cases[] = {
        {"another seed than committed", [](RFBGameStateClass&, RfbDealSeedMsg& m) { m.seed = seedOf(10); }, 20,
         "not the one the server committed to"},
        {"a card dealt that the seed does not deal",
         [&](RFBGameStateClass& s, RfbDealSeedMsg&) {
             // Without this check the cut state, where the player holds a single card, would be
             // indexed at 2. The card put in belongs to the other seat's deal, so the seed can't
             // have dealt it to the player.
             if (s.getGameStage() == STAGE_DISCARD) {
                 s.getHandByID(kMe)->cards[2] = RfbCardClass(deal.replay.dealtTo(1)[0]);
             }
         },
         20, "which the seed does not deal you"},
        {"another start card",
         [&](RFBGameStateClass& s, RfbDealSeedMsg&) {
             // Only the started state has a card in the deck's hand; in the other two, back()
             // would be called on an empty list.
             if (s.getGameStage() == STAGE_PEGGING) {
                 s.getHandByID(HAND_DECK)->cards.back().id = deal.replay.dealDeck()[40];
             }
         },
         20, "the start card was"},
        {"the player's cut not at the place sent", {}, 19, "you cut at place 19, the server took place 20"},
        {"the opponent's cut card not at its place",
         [](RFBGameStateClass&, RfbDealSeedMsg& m) { m.cuts[0].place = 4; }, 20, "a cut card was"},
        {"the player's cut left out", [](RFBGameStateClass&, RfbDealSeedMsg& m) { m.cuts.pop_back(); }, 20,
         "does not say where you cut"},
        {"a place past the spread deck", [](RFBGameStateClass&, RfbDealSeedMsg& m) { m.cuts[1].place = 51; }, 20,
         "not in the spread deck"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DealWatch::Verdict> verdict = watch(deal, c.alter, c.placeSent);
        // A false deal still gets a verdict; an empty result means that the deal was not judged at
        // all.
        ASSERT_TRUE(verdict);
        EXPECT_FALSE(verdict->passed);
        EXPECT_NE(verdict->problem.find(c.says), std::string::npos) << verdict->problem;
    }
}

TEST(DealWatch, OnlyADealWhoseFirstCommitmentItSawIsJudged)
{
    const FairDeal deal(1);
    DealWatch watcher;
    EXPECT_FALSE(watcher.seed(deal.seedMessage())) << "a deal it did not see committed";

    // Told again (a seat taken back), the first commitment binds; another one for the same deal
    // does not replace it.
    watcher.commitment(deal.commitment());
    watcher.state(deal.dealt(), kMe);
    RfbDealCommitmentMsg other = deal.commitment();
    other.commitment = DealShuffle::commitment(seedOf(10));
    watcher.commitment(other);
    RfbDealSeedMsg swapped = deal.seedMessage();
    // This seed fits the second commitment but not the first, so a watcher that let the later one
    // replace the earlier would find them in agreement.
    swapped.seed = seedOf(10);
    swapped.cuts.clear();
    const std::optional<DealWatch::Verdict> verdict = watcher.seed(swapped);
    ASSERT_TRUE(verdict);
    EXPECT_FALSE(verdict->passed);
    // The message now carries the right seed, but the verdict above has used up the deal.
    EXPECT_FALSE(watcher.seed(deal.seedMessage())) << "a deal is judged once";
}
