/*
 * Builds the copy of a game that one viewer receives: the whole record is copied first, then the
 * unseen cards of each pile are overwritten in place with blanks. The stage decides whether the
 * table pile is open, and the seat id decides which hand and saved hand stay whole.
 */
#include "model/CardVisibility.h"

#include <optional>

namespace {

// While the deck is spread for the cut, the table pile is the hidden deck.
bool tableIsPublic(GameStateStage stage)
{
    return stage != STAGE_CUT && stage != STAGE_CUT_DONE;
}

bool pileIsPublic(const RFBHandClass& hand, GameStateStage stage)
{
    switch (hand.id) {
    case HAND_TABLE:
        return tableIsPublic(stage);
    case HAND_WASTE:
        return true;
    default:
        return false;
    }
}

void hideUnseen(RFBHandClass& hand, bool wholePileSeen)
{
    if (wholePileSeen) {
        return;
    }
    for (RfbCardClass& card : hand.cards) {
        if (!card.faceUpPublic) {
            card = CardVisibility::hiddenCard();
        }
    }
}

// A spectator, without a seat, owns nothing.
RFBGameStateClass visibleTo(const RFBGameStateClass& game, std::optional<int> seatId)
{
    RFBGameStateClass copy = game;
    const GameStateStage stage = game.getGameStage();
    for (RFBHandClass& hand : copy.hands) {
        // An empty seatId equals no id, so for a spectator this is false on every pile.
        const bool own = hand.isPlayer && hand.id == seatId;
        hideUnseen(hand, own || pileIsPublic(hand, stage));
    }
    // Saved hands repeat cards a seat may still hold, so leaving them whole would give the hand
    // away.
    for (RFBHandClass& saved : copy.oldHands) {
        hideUnseen(saved, saved.id == seatId);
    }
    return copy;
}

}

RFBGameStateClass CardVisibility::forSeat(const RFBGameStateClass& game, int seatId)
{
    return visibleTo(game, seatId);
}

RFBGameStateClass CardVisibility::forSpectator(const RFBGameStateClass& game)
{
    return visibleTo(game, std::nullopt);
}

RfbCardClass CardVisibility::hiddenCard()
{
    RfbCardClass blank(0);
    blank.color = static_cast<rfbCardColor>(0);
    blank.rank = 0;
    blank.faceUpPublic = false;
    blank.faceUpOwner = false;
    return blank;
}
