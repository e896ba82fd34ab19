/*
 * Translates the game record into the plain figures that the discard ranking and the pegging
 * search take, and their answer back into card moves. On a turn, playturn builds those figures
 * from the seat's own copy and makes the move on the real game. Stages other than these two, and a
 * discard from a hand that does not count six cards, go to Bot.
 */
#include "model/ExpertBot.h"

#include "model/Bot.h"
#include "model/CardVisibility.h"
#include "model/ExpertPegging.h"

#include <algorithm>

namespace {

const RFBHandClass* opponentOf(const RFBGameStateClass& game, int seatId)
{
    for (const RFBHandClass& h : game.hands)
        if (h.isPlayer && h.id != seatId)
            return &h;
    return nullptr;
}

std::vector<int> idsOf(const RFBHandClass* hand)
{
    std::vector<int> ids;
    // A missing hand gives an empty list, so viewFor can pass lookups straight in.
    if (hand)
        for (const RfbCardClass& c : hand->cards)
            ids.push_back(c.id);
    return ids;
}

}

PeggingView ExpertBot::viewFor(const RFBGameStateClass& game, int seatId)
{
    PeggingView v;
    v.hand = idsOf(game.getHandByID(seatId));
    v.pile = idsOf(game.getHandByID(HAND_TABLE));
    v.played = idsOf(game.getHandByID(HAND_WASTE));
    // The deck's top card is its last one, and it is taken as the start card only when publicly
    // face up; otherwise starter keeps its default.
    if (const RFBHandClass* deck = game.getHandByID(HAND_DECK); deck && !deck->cards.empty() &&
                                                                   deck->cards.back().faceUpPublic)
        v.starter = deck->cards.back().id;
    for (const RFBHandClass& saved : game.oldHands)
        if (saved.id == seatId)
            v.kept = idsOf(&saved);
    // Counts down from the top of the pile until a card that was not ours. If our kept cards are
    // 18 and 31, a pile of 5, 18, 31 gives 2. The pegging search takes any count above zero to
    // mean that the opponent could not follow. With kept empty the count stays 0.
    for (auto it = v.pile.rbegin(); it != v.pile.rend() && std::find(v.kept.begin(), v.kept.end(), *it) != v.kept.end(); ++it)
        ++v.mineOnTop;
    if (const RFBHandClass* me = game.getHandByID(seatId))
        v.myScore = me->score;
    if (const RFBHandClass* them = opponentOf(game, seatId)) {
        v.theirCards = them->getNumCards();
        v.theirScore = them->score;
    }
    v.dealer = game.getCribberId_() == seatId;
    return v;
}

DiscardSituation ExpertBot::situationFor(const RFBGameStateClass& game, int seatId)
{
    DiscardSituation s;
    s.dealer = game.getCribberId_() == seatId;
    if (const RFBHandClass* me = game.getHandByID(seatId))
        s.myScore = me->score;
    if (const RFBHandClass* them = opponentOf(game, seatId))
        s.theirScore = them->score;
    return s;
}

std::vector<DiscardChoice> ExpertBot::rankDiscards(const std::array<int, 6>& six, const DiscardSituation& situation,
                                                   BotLevel level)
{
    // The table pointer is what switches the pegging figure on: with a null one, the ranking
    // leaves that part of each total at 0.
    return ExpertDiscard::rank(six, situation, CribValueTable::shipped(), ShowOdds::shipped(),
                               level == BotLevel::MASTER ? &PegValueTable::shipped() : nullptr);
}

int ExpertBot::choosePlay(const PeggingView& view, BotLevel level)
{
    return ExpertPegging::choose(view, ShowOdds::shipped(),
                                 level == BotLevel::MASTER ? ExpertPegging::MASTER : ExpertPegging::EXPERT);
}

int ExpertBot::playturn(CribbageGameState& game, int botId, BotLevel level)
{
    const RFBHandClass* seat = game.getHandByID(botId);
    if (!seat)
        return 0;
    // Decisions are taken on the seat's own copy of the game, so nothing hidden can creep in.
    switch (game.getGameStage()) {
    case STAGE_DISCARD: {
        if (seat->count != 6)
            return Bot::playturn(game, botId);
        const RFBGameStateClass seen = CardVisibility::forSeat(game, botId);
        std::array<int, 6> six{};
        for (std::size_t i = 0; i < 6; ++i)
            six[i] = seen.getHandByID(botId)->cards[i].id;
        // The ranking returns all 15 ways, so front() always has an element.
        const DiscardChoice best = rankDiscards(six, situationFor(seen, botId), level).front();
        // Both cards are named by id and not by place, so the first move cannot upset the second.
        game.MoveCard(best.thrown[0], botId, HAND_CRIB, false, true);
        game.MoveCard(best.thrown[1], botId, HAND_CRIB, false, true);
        return 1;
    }
    case STAGE_PEGGING: {
        if (game.getCurrentTurnPlayerId() != botId)
            return 0;
        const int card = choosePlay(viewFor(CardVisibility::forSeat(game, botId), botId), level);
        // Card ids start at 1, so 0 can stand for no card that fits; nothing is moved then and the
        // caller sees 0.
        if (card == 0)
            return 0;
        game.MoveCard(card, HAND_TABLE, true, true);
        return 1;
    }
    default:
        return Bot::playturn(game, botId);
    }
}
