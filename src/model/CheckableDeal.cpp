#include "model/CheckableDeal.h"

#include "model/GameStateStage.h"
#include "model/HandIds.h"

#include <algorithm>
#include <utility>

CheckableDeal::CheckableDeal() : m_seeds(&DealShuffle::freshSeed)
{
}

void CheckableDeal::newDeal()
{
    reveal();
    ++m_number;
    m_seed = m_seeds();
    m_commitment = DealShuffle::commitment(m_seed);
    m_revealed = false;
    m_cuts.clear();
    m_spread.clear();
    m_news.push_back({News::Kind::Commitment, m_number, m_commitment, {}});
}

void CheckableDeal::reveal()
{
    if (m_revealed) {
        return;
    }
    m_revealed = true;
    m_cutting = false;
    m_news.push_back({News::Kind::Seed, m_number, m_seed, m_cuts});
}

void CheckableDeal::beginGame(RFBGameStateClass& game)
{
    newDeal();
    const DealShuffle::Deck cut = DealShuffle::deck(m_seed, DealShuffle::Use::Cut);
    if (RFBHandClass* deck = game.getHandByID(HAND_DECK)) {
        DealShuffle::lay(*deck, cut);
    }
    m_spread.assign(cut.begin(), cut.end());
    m_cutting = true;
}

void CheckableDeal::redeal(RFBGameStateClass& game)
{
    if (!m_cutting) {
        newDeal();
    }
    m_cutting = false;
    if (RFBHandClass* deck = game.getHandByID(HAND_DECK)) {
        DealShuffle::lay(*deck, DealShuffle::deck(m_seed, DealShuffle::Use::Deal));
    }
}

void CheckableDeal::noteCuts(const RFBGameStateClass& game)
{
    if (!m_cutting) {
        return;
    }
    for (const RFBHandClass& seat : game.hands) {
        if (!seat.isPlayer) {
            continue;
        }
        for (const RfbCardClass& card : seat.cards) {
            auto at = std::find(m_spread.begin(), m_spread.end(), card.id);
            if (at != m_spread.end()) {
                m_cuts.push_back({seat.id, static_cast<int>(at - m_spread.begin())});
                m_spread.erase(at);
            }
        }
    }
}

std::vector<CheckableDeal::News> CheckableDeal::takeNews(const RFBGameStateClass& game)
{
    const GameStateStage stage = game.getGameStage();
    if (stage == STAGE_GAME_OVER_PENDING || stage == STAGE_GAME_OVER || stage == STAGE_OPPONENT_LEFT) {
        reveal();
    }
    return std::exchange(m_news, {});
}

void CheckableDeal::restore(const Stored& stored)
{
    m_number = stored.number;
    m_seed = stored.seed;
    m_commitment = DealShuffle::commitment(stored.seed);
    m_revealed = stored.revealed;
    m_cutting = stored.cutting;
    m_spread = stored.spread;
    m_cuts = stored.cuts;
    m_news.clear();
}
