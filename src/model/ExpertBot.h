#pragma once

#include "model/BotLevel.h"
#include "model/CribbageGameState.h"
#include "model/ExpertDiscard.h"
#include "model/PeggingView.h"

// The expert and master computer seats: the cut as any seat takes it, the discard of ExpertDiscard
// and the pegging of ExpertPegging. The master's discard also weighs how the kept cards peg, and
// its pegging search looks further. Both decide on the seat's own copy of the game
// (CardVisibility), which holds only what the seat may see.
class ExpertBot {
public:
    // Plays whatever the stage asks of this seat at the expert or master level; non-zero when it
    // moved a card.
    static int playturn(CribbageGameState& game, int botId, BotLevel level = BotLevel::EXPERT);
    // The level's ranking of the 15 ways to throw, best first.
    static std::vector<DiscardChoice> rankDiscards(const std::array<int, 6>& six, const DiscardSituation& situation,
                                                   BotLevel level);
    // The level's card to lay, or 0 when none fits.
    static int choosePlay(const PeggingView& view, BotLevel level);
    // What the seat knows when it is to lay a card.
    static PeggingView viewFor(const RFBGameStateClass& game, int seatId);
    static DiscardSituation situationFor(const RFBGameStateClass& game, int seatId);
};
