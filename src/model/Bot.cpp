/*
 * Plays a computer seat by reading the game's stage and moving cards with MoveCard. playturn gives
 * the cut, the discard and the pegging a branch each, and passes levels other than NORMAL to
 * ExpertBot. throwOnCrib and finishDiscard compare the hands they could keep through keptWeight,
 * while throwOnTable gives each card in hand a weight and lays the heaviest that it can. The turn
 * methods return 0 when they move nothing.
 */
#include "model/Bot.h"

#include "model/BotDetails.h"
#include "model/ExpertBot.h"
#include "model/ScoreCalculator.h"
#include "util/ServerLog.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// High enough for both thresholds below: 2 for weighing a discard and 3 for judging an opening
// lead.
constexpr int kPlayLevel = 4;

bool holdsValue(const RFBHandClass& hand, int value)
{
    return std::any_of(hand.cards.begin(), hand.cards.end(), [value](const RfbCardClass& c) { return c.getRank10() == value; });
}

}

// What the four kept cards are worth by themselves: no start card, so no nob and a crib flush.
int Bot::keptWeight(const RFBHandClass& kept, int level)
{
    // With every hand weighing 0, the first choice a caller tries wins: 0 beats its starting -1,
    // and later zeros do not.
    if (level < 2)
        return 0;
    int weight = 0;
    int t = 0;
    ScoreCalculator::getScoresFor15(kept, 0, &t);
    weight += t;
    ScoreCalculator::calculateScoreForPairs(kept, 0, &t);
    weight += t;
    ScoreCalculator::calculateScoreForSequences(kept, 0, &t);
    weight += t;
    ScoreCalculator::calculateScoreForFlush(kept, 0, &t, true);
    return weight + t;
}

int Bot::playturn(CribbageGameState& game, int botId, BotLevel level)
{
    return level == BotLevel::NORMAL ? playturn(game, botId) : ExpertBot::playturn(game, botId, level);
}

int Bot::playturn(CribbageGameState& game, int botId)
{
    RFBHandClass* seat = game.getHandByID(botId);
    if (!seat)
        return 0;
    switch (game.getGameStage()) {
    case STAGE_CUT: {
        // A seat that holds a card has already cut, so a repeated call in this stage takes no
        // second one.
        if (seat->count > 0)
            return 0;
        const RFBHandClass* table = game.getHandByID(HAND_TABLE);
        if (!table || table->cards.empty())
            return 0;
        game.MoveCard(table->getAnyCard().id, botId, true, true);
        return game.getHandByID(botId)->count > 0 ? 1 : 0;
    }
    case STAGE_DISCARD: {
        int moved = 0;
        // The count is read afresh on each pass because the moves change it. Six cards lose two at
        // once; any other number above four loses one arbitrary card per pass, so seven would
        // become six and then four.
        while (game.getHandByID(botId)->count > 4) {
            const int before = game.getHandByID(botId)->count;
            if (before == 6) {
                throwOnCrib(game, botId, kPlayLevel);
            } else {
                ServerLog::log(LOGLEVEL_ERROR, "ERROR in Bot::throwOnCrib, not able to throw anything...");
                const int cardId = game.getHandByID(botId)->getAnyCard().id;
                game.MoveCard(cardId, botId, HAND_CRIB, false, true);
            }
            const int after = game.getHandByID(botId)->count;
            // When a pass moves nothing the next would do no better, so this keeps the loop from
            // running for ever.
            if (after == before)
                break;
            moved += before - after;
        }
        return moved > 0 ? 1 : 0;
    }
    case STAGE_PEGGING:
        return game.getCurrentTurnPlayerId() == botId ? throwOnTable(game, botId, kPlayLevel) : 0;
    default:
        return 0;
    }
}

int Bot::throwOnCrib(CribbageGameState& game, int botId, int level)
{
    const RFBHandClass* seat = game.getHandByID(botId);
    if (!seat || seat->count <= 5)
        return 0;
    // A copy, because the first MoveCard below changes the seat's own list while bestB still
    // counts positions in the old one.
    const std::vector<RfbCardClass> cards = seat->cards;
    const size_t n = cards.size();

    size_t bestA = 0, bestB = 1;
    int bestWeight = -1;
    // Six cards give 15 pairs with a < b. Only a strictly greater weight replaces the best, so the
    // earliest pair wins a tie.
    for (size_t a = 0; a < n; ++a) {
        for (size_t b = a + 1; b < n; ++b) {
            RFBHandClass kept;
            for (size_t i = 0; i < n; ++i)
                if (i != a && i != b)
                    kept.addCard(cards[i]);
            const int weight = keptWeight(kept, level);
            if (weight > bestWeight) {
                bestWeight = weight;
                bestA = a;
                bestB = b;
            }
        }
    }
    game.MoveCard(cards[bestA].id, botId, HAND_CRIB, false, true);
    game.MoveCard(cards[bestB].id, botId, HAND_CRIB, false, true);
    return 1;
}

int Bot::finishDiscard(CribbageGameState& game, int seatId)
{
    const RFBHandClass* seat = game.getHandByID(seatId);
    if (!seat)
        return 0;
    if (seat->count == 6)
        return throwOnCrib(game, seatId, kPlayLevel);
    if (seat->count != 5)
        return 0;
    const std::vector<RfbCardClass> cards = seat->cards;
    size_t best = 0;
    int bestWeight = -1;
    // Leaves out each of the five cards in turn and weighs the other four; the earliest wins a
    // tie.
    for (size_t out = 0; out < cards.size(); ++out) {
        RFBHandClass kept;
        for (size_t i = 0; i < cards.size(); ++i)
            if (i != out)
                kept.addCard(cards[i]);
        const int weight = keptWeight(kept, kPlayLevel);
        if (weight > bestWeight) {
            bestWeight = weight;
            best = out;
        }
    }
    game.MoveCard(cards[best].id, seatId, HAND_CRIB, false, true);
    return 1;
}

int Bot::cardToLay(const std::vector<int>& hand, const std::vector<int>& pile, int level)
{
    constexpr int seatId = BotDetails::FIRST_BOT_ID;
    CribbageGameState game;
    game.createNewHandWithId(seatId, true, true);
    game.getHandByID(HAND_DECK)->clear();
    for (int id : hand)
        game.getHandByID(seatId)->addCard(id);
    for (int id : pile)
        game.getHandByID(HAND_TABLE)->addCard(id);
    // throwOnTable reports only whether it laid a card, so the card itself is read off the top of
    // the pile.
    return throwOnTable(game, seatId, level) == 1 ? game.getHandByID(HAND_TABLE)->getTopCard().id : 0;
}

int Bot::throwOnTable(CribbageGameState& game, int botId, int level)
{
    const RFBHandClass* seat = game.getHandByID(botId);
    const RFBHandClass* tablePile = game.getHandByID(HAND_TABLE);
    if (!seat || !tablePile || seat->cards.empty())
        return 0;
    const RFBHandClass hand = *seat;
    const RFBHandClass table = *tablePile;
    const int count = table.getSum10();
    const size_t onTable = table.cards.size();
    const int topValue = onTable > 0 ? table.getTopCard().getRank10() : 0;

    // Keyed by card id, so the final choice runs through ascending ids and the lowest id wins a
    // tie.
    std::map<int, double> weight;
    for (const RfbCardClass& c : hand.cards)
        weight[c.id] = 0.0;
    auto adjust = [&](auto applies, double delta) {
        for (const RfbCardClass& c : hand.cards)
            if (applies(c))
                weight[c.id] += delta;
    };
    auto valueIs = [](std::initializer_list<int> values) {
        return [values](const RfbCardClass& c) { return std::find(values.begin(), values.end(), c.getRank10()) != values.end(); };
    };

    // Adjustments for an opening lead add up. Holding 4, 6, 8 and a king, the 4 gets 0.6, the 6
    // gets 0.6 + 0.36 = 0.96 and the king -1.4, so the 6 is preferred.
    if (onTable == 0 && level >= 3) {
        if (holdsValue(hand, 4) && holdsValue(hand, 6))
            adjust(valueIs({4, 6}), 0.6);
        adjust([&hand](const RfbCardClass& c) {
            return hand.getNumOfCardsWithRank(c.getRank()) == 2 && c.getRank10() != 5 && c.getRank10() != 10;
        }, 4.0 / 11.0);
        adjust(valueIs({5, 10}), -1.4);
        if (holdsValue(hand, 7) && holdsValue(hand, 9))
            adjust(valueIs({7}), 0.25);
        if (holdsValue(hand, 8) && holdsValue(hand, 6))
            adjust(valueIs({6}), 4.0 / 11.0);
    }
    // Pairing a lone 5 scores 2 points, but this leaves it at -0.8, behind a card that scores
    // nothing and has no penalty.
    if (onTable == 1 && topValue == 5)
        adjust(valueIs({5}), -2.8);
    if (onTable > 0) {
        // The penalty applies only while two cards of this value would still keep the count at 30
        // or less: an 8 on a lone 7 gives 7 + 16 = 23 and loses 1.09.
        adjust([count, topValue](const RfbCardClass& c) {
            const int diff = c.getRank() - topValue;
            return (diff == 1 || diff == -1) && count + 2 * c.getRank10() <= 30;
        }, -12.0 / 11.0);
    }
    // On a lone 6, a 5 also takes the neighbour penalty above, about -2.59 in all; a 4 takes only
    // this one.
    if (onTable == 1 && topValue == 6)
        adjust(valueIs({4, 5}), -1.5);
    // Points are tried out on a copy of the pile, in the same unit as the adjustments. Cards that
    // would pass 31 are weighed too, and sorted out only after the choice.
    for (const RfbCardClass& c : hand.cards) {
        RFBHandClass after = table;
        after.addCard(c);
        int points = 0;
        ScoreCalculator::scoreOnTable(after, botId, &points);
        weight[c.id] += points;
    }

    int chosen = 0;
    double best = -500.0;
    for (const auto& [cardId, w] : weight) {
        if (w > best) {
            best = w;
            chosen = cardId;
        }
    }
    // If the heaviest card does not fit, the weights are dropped and the first card in hand order
    // that fits is taken: at a count of 25, the first worth 6 or less.
    if (count + rank10(chosen) > 31) {
        chosen = 0;
        for (const RfbCardClass& c : hand.cards) {
            if (count + c.getRank10() <= 31) {
                chosen = c.id;
                break;
            }
        }
        if (chosen == 0)
            return 0;
    }
    game.MoveCard(chosen, HAND_TABLE, true, true);
    return 1;
}
