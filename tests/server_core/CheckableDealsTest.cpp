// Deals anyone can check, on the real server core: every deal of a whole game is committed before
// it is seen and its seed told once it is over, and what cribbage-advisor verify makes of the seed
// is what the table dealt; a client of the base protocol is told nothing of it.
#include "OnlineFixture.h"

#include "Advisor.h"
#include "CardNames.h"

#include "model/DealShuffle.h"
#include "net/MessageCodec.h"

#include <map>
#include <sstream>

namespace {

class CheckableDeals : public OnlineFixture {};

// One deal as a client saw it.
struct DealSeen {
    std::optional<RfbDealCommitmentMsg> commitment;
    std::optional<RfbDealSeedMsg> seed;
    // The first hand of the seat's own after the deal, and its place among the seats.
    std::vector<int> dealt;
    int seat = -1;
    int starter = 0;
    std::map<int, int> cutCards;
    // A state of this deal came before its commitment.
    bool seenBeforeCommitment = false;
};

template <class T>
T decoded(const WireMessage& m)
{
    std::optional<T> message = MessageCodec::decodeAs<T>(m.bytes.data(), static_cast<int>(m.bytes.size()));
    EXPECT_TRUE(message.has_value());
    return message.value_or(T{});
}

// Follows a player's messages in order and sorts them into deals.
std::vector<DealSeen> dealsOf(const Player& player)
{
    std::vector<DealSeen> deals;
    GameStateStage last = STAGE_IDLE;
    for (const WireMessage& m : player.dealLog) {
        if (m.type == rfbDealCommitment) {
            deals.emplace_back();
            deals.back().commitment = decoded<RfbDealCommitmentMsg>(m);
            continue;
        }
        if (m.type == rfbDealSeed) {
            const RfbDealSeedMsg seed = decoded<RfbDealSeedMsg>(m);
            for (DealSeen& d : deals) {
                if (d.commitment && d.commitment->dealNumber == seed.dealNumber) {
                    d.seed = seed;
                }
            }
            continue;
        }
        const RFBGameStateClass state = m.gameState();
        const GameStateStage stage = state.getGameStage();
        const bool dealBegins = (stage == STAGE_NEW_GAME && last != STAGE_NEW_GAME) || (stage == STAGE_DEAL && last != STAGE_DEAL && last != STAGE_CUT_DONE);
        last = stage;
        if (deals.empty() || deals.back().seed) {
            if (dealBegins) {
                deals.emplace_back();
                deals.back().seenBeforeCommitment = true;
            }
            continue;
        }
        DealSeen& d = deals.back();
        std::vector<const RFBHandClass*> seats;
        for (const RFBHandClass& h : state.hands) {
            if (h.isPlayer) {
                seats.push_back(&h);
            }
        }
        const RFBHandClass* own = state.getHandByID(player.id);
        if ((stage == STAGE_CUT || stage == STAGE_CUT_DONE)) {
            for (const RFBHandClass* seat : seats) {
                if (seat->getNumCards() == 1) {
                    d.cutCards[seat->id] = seat->cards[0].id;
                }
            }
        }
        if (stage == STAGE_DISCARD && own != nullptr && own->getNumCards() == 6 && d.dealt.empty()) {
            for (const RfbCardClass& c : own->cards) {
                d.dealt.push_back(c.id);
            }
            d.seat = static_cast<int>(std::find(seats.begin(), seats.end(), own) - seats.begin());
        }
        const RFBHandClass* deck = state.getHandByID(HAND_DECK);
        if (stage >= STAGE_START_CARD && stage <= STAGE_SHOW_CRIB && d.starter == 0 && deck != nullptr &&
            !deck->cards.empty() && deck->cards.back().faceUpPublic) {
            d.starter = deck->cards.back().id;
        }
    }
    return deals;
}

std::string names(const std::vector<int>& cards)
{
    std::string text;
    for (int id : cards) {
        text += (text.empty() ? "" : " ") + nameOfCard(id);
    }
    return text;
}

// cribbage-advisor verify's answer about one deal, line by line by its label.
std::map<std::string, std::string> verify(const DealSeen& d)
{
    std::vector<std::string> args = {"verify", "--commitment", DealShuffle::hex(d.commitment->commitment), "--seed",
                                     DealShuffle::hex(d.seed->seed)};
    for (const RfbDealCut& cut : d.seed->cuts) {
        args.push_back("--cut");
        args.push_back(std::to_string(cut.place));
    }
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(Advisor::run(args, in, out, err), 0) << err.str();
    std::map<std::string, std::string> lines;
    std::istringstream text(out.str());
    int cut = 0;
    for (std::string line; std::getline(text, line);) {
        const std::size_t colon = line.find(": ");
        std::string label = line.substr(0, colon);
        if (label.rfind("cut at place", 0) == 0) {
            label = "cut " + std::to_string(cut++);
        }
        lines[label] = line.substr(colon + 2);
    }
    return lines;
}

} // namespace

TEST_F(CheckableDeals, EveryDealOfAWholeGameIsCommittedBeforeItIsSeenAndCribbageAdvisorVerifyAgreesWithTheTable)
{
    auto w = makeWitness();
    Player ann(port_, "Ann", true);
    ann.join(rfbJoinModeComputer);
    ASSERT_TRUE(playUntil({&ann}, *w, [&] { return ann.stagesSeen.count(STAGE_GAME_OVER) != 0; }, 3000));

    const std::vector<DealSeen> deals = dealsOf(ann);
    ASSERT_GE(deals.size(), 3u) << "a game to 121 takes several deals";
    std::size_t handsCompared = 0;
    for (std::size_t i = 0; i < deals.size(); ++i) {
        SCOPED_TRACE("deal " + std::to_string(i + 1));
        const DealSeen& d = deals[i];
        ASSERT_FALSE(d.seenBeforeCommitment) << "a deal seen before its commitment";
        ASSERT_TRUE(d.commitment);
        ASSERT_TRUE(d.seed) << "every deal of a finished game has its seed told";
        EXPECT_EQ(d.commitment->dealNumber, static_cast<int>(i + 1));
        EXPECT_EQ(d.seed->roomId, d.commitment->roomId);
        const std::map<std::string, std::string> said = verify(d);
        EXPECT_EQ(said.at("commitment"), "matches the seed");
        // The last deal may end in its pegging, before anything of it but the deal is seen.
        if (d.seat >= 0) {
            EXPECT_EQ(said.at(d.seat == 0 ? "first seat" : "second seat"), names(d.dealt));
            ++handsCompared;
        } else {
            EXPECT_EQ(i + 1, deals.size()) << "only the last deal can end before it is dealt";
        }
        if (d.starter != 0) {
            EXPECT_EQ(said.at("start card"), nameOfCard(d.starter));
        }
        // A game's first deal has its cut for the deal: both seats' cards, in the order cut.
        EXPECT_EQ(d.seed->cuts.size(), i == 0 ? 2u : 0u);
        for (std::size_t c = 0; c < d.seed->cuts.size(); ++c) {
            EXPECT_EQ(said.at("cut " + std::to_string(c)), nameOfCard(d.cutCards.at(d.seed->cuts[c].seatId)));
        }
    }
    EXPECT_GE(handsCompared + 1, deals.size());
}

TEST_F(MixedTable, OnlyTheClientOnTheExtensionIsToldTheDealsCommitmentsAndSeeds)
{
    ASSERT_TRUE(playDeals({ann.get(), bob.get()}, *witness, 2, 400));
    const auto count = [](const Player& p, int type) { return std::count(p.types.begin(), p.types.end(), type); };
    EXPECT_EQ(count(*ann, rfbDealCommitment), 2);
    EXPECT_EQ(count(*ann, rfbDealSeed), 1);
    EXPECT_EQ(count(*bob, rfbDealCommitment), 0);
    EXPECT_EQ(count(*bob, rfbDealSeed), 0);
    // The base client plays the same game all the same (Ann alone at first saw the table idle).
    std::set<GameStateStage> annSaw = ann->stagesSeen;
    annSaw.erase(STAGE_IDLE);
    EXPECT_EQ(bob->stagesSeen, annSaw);
    // Bob's cut (a blank, drawn by chance) and Ann's (by place) are both in the seed's record.
    const std::vector<DealSeen> deals = dealsOf(*ann);
    ASSERT_GE(deals.size(), 1u);
    ASSERT_TRUE(deals[0].seed);
    std::vector<int> cutters;
    for (const RfbDealCut& cut : deals[0].seed->cuts) {
        cutters.push_back(cut.seatId);
    }
    std::sort(cutters.begin(), cutters.end());
    std::vector<int> both = {ann->id, bob->id};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(cutters, both);
}
