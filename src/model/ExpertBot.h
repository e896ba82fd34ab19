#pragma once

#include "model/CribbageGameState.h"
#include "model/ExpertDiscard.h"
#include "model/PeggingView.h"

// The expert computer seat: the cut as any seat takes it, the discard of ExpertDiscard and the
// pegging of ExpertPegging. It decides on the seat's own copy of the game (CardVisibility), which
// holds only what the seat may see.
class ExpertBot {
public:
    // Plays whatever the stage asks of this seat; non-zero when it moved a card.
    static int playturn(CribbageGameState& game, int botId);
    // What the seat knows when it is to lay a card.
    static PeggingView viewFor(const RFBGameStateClass& game, int seatId);
    static DiscardSituation situationFor(const RFBGameStateClass& game, int seatId);
};
