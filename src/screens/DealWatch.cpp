#include "screens/DealWatch.h"

#include "model/DealReplay.h"
#include "model/DealShuffle.h"
#include "model/HandIds.h"

#include <algorithm>

namespace {

// A deal the app keeps in memory until its seed comes: more than a few open at once only comes
// from a broken or hostile server.
constexpr std::size_t kOpenDeals = 4;

std::string cardName(int id)
{
    static const char* const kRanks[] = {"K", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q"};
    static const char* const kSuits[] = {"D", "H", "C", "S"};
    if (id < 1 || id > 52) {
        return "?";
    }
    return std::string(kRanks[id % 13]) + kSuits[(id - 1) / 13];
}

} // namespace

void DealWatch::commitment(const RfbDealCommitmentMsg& message)
{
    m_current = message.dealNumber;
    // The first commitment to a deal is the one that binds: told again, it changes nothing of
    // what was seen, and told otherwise, the seed has to match the first one all the same.
    if (m_deals.count(message.dealNumber) != 0) {
        return;
    }
    while (m_deals.size() >= kOpenDeals) {
        m_deals.erase(m_deals.begin());
    }
    m_deals[message.dealNumber].commitment = message.commitment;
}

void DealWatch::state(const RFBGameStateClass& state, int me)
{
    auto found = m_deals.find(m_current);
    if (found == m_deals.end()) {
        return;
    }
    Seen& seen = found->second;
    std::vector<const RFBHandClass*> seats;
    for (const RFBHandClass& hand : state.hands) {
        if (hand.isPlayer) {
            seats.push_back(&hand);
        }
    }
    const GameStateStage stage = state.getGameStage();
    if (stage == STAGE_CUT || stage == STAGE_CUT_DONE) {
        for (const RFBHandClass* seat : seats) {
            if (seat->getNumCards() == 1 && seat->cards[0].id != 0) {
                seen.cutCards[seat->id] = seat->cards[0].id;
            }
        }
        return;
    }
    const RFBHandClass* mine = state.getHandByID(me);
    if (stage >= STAGE_DISCARD && stage <= STAGE_START_CARD && mine != nullptr && seen.dealt.empty() &&
        mine->getNumCards() > 0) {
        seen.me = me;
        seen.seat = static_cast<int>(std::find(seats.begin(), seats.end(), mine) - seats.begin());
        for (const RfbCardClass& card : mine->cards) {
            seen.dealt.push_back(card.id);
        }
    }
    const RFBHandClass* deck = state.getHandByID(HAND_DECK);
    if (stage >= STAGE_START_CARD && seen.starter == 0 && deck != nullptr && !deck->cards.empty() &&
        deck->cards.back().faceUpPublic && deck->cards.back().id != 0) {
        seen.starter = deck->cards.back().id;
    }
}

void DealWatch::cutAt(int place, int me)
{
    auto found = m_deals.find(m_current);
    if (found != m_deals.end() && !found->second.myPlace) {
        found->second.myPlace = place;
        found->second.me = me;
    }
}

std::optional<DealWatch::Verdict> DealWatch::seed(const RfbDealSeedMsg& message)
{
    auto found = m_deals.find(message.dealNumber);
    if (found == m_deals.end()) {
        return std::nullopt;
    }
    const Seen seen = found->second;
    m_deals.erase(found);
    Verdict verdict{message.dealNumber, false, ""};
    if (DealShuffle::commitment(message.seed) != seen.commitment) {
        verdict.problem = "the seed is not the one the server committed to";
        return verdict;
    }
    const DealReplay replay(message.seed);
    if (seen.seat == 0 || seen.seat == 1) {
        const std::array<int, 6> six = replay.dealtTo(seen.seat);
        for (std::size_t i = 0; i < seen.dealt.size(); ++i) {
            const int card = seen.dealt[i];
            // Six cards as dealt come in the deck's order; fewer (some thrown already) need only
            // be among them.
            const bool fits = seen.dealt.size() == six.size() ? six[i] == card
                                                               : std::find(six.begin(), six.end(), card) != six.end();
            if (!fits) {
                verdict.problem = "you were dealt the " + cardName(card) + ", which the seed does not deal you";
                return verdict;
            }
        }
    }
    if (seen.starter != 0 && seen.starter != replay.starter()) {
        verdict.problem = "the start card was the " + cardName(seen.starter) + ", the seed makes it the " +
                          cardName(replay.starter());
        return verdict;
    }
    std::vector<int> places;
    for (const RfbDealCut& cut : message.cuts) {
        places.push_back(cut.place);
    }
    const std::optional<std::vector<int>> cutCards = replay.cutCards(places);
    if (!cutCards) {
        verdict.problem = "a cut place is not in the spread deck";
        return verdict;
    }
    bool myCutTold = false;
    for (std::size_t i = 0; i < message.cuts.size(); ++i) {
        const RfbDealCut& cut = message.cuts[i];
        auto card = seen.cutCards.find(cut.seatId);
        if (card != seen.cutCards.end() && card->second != (*cutCards)[i]) {
            verdict.problem = "a cut card was the " + cardName(card->second) + ", the seed puts the " +
                              cardName((*cutCards)[i]) + " at that place";
            return verdict;
        }
        if (cut.seatId == seen.me && seen.me != 0) {
            myCutTold = true;
            if (seen.myPlace && *seen.myPlace != cut.place) {
                verdict.problem = "you cut at place " + std::to_string(*seen.myPlace) + ", the server took place " +
                                  std::to_string(cut.place);
                return verdict;
            }
        }
    }
    if (seen.myPlace && !myCutTold) {
        verdict.problem = "the server does not say where you cut";
        return verdict;
    }
    verdict.passed = true;
    return verdict;
}
