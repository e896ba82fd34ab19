#pragma once

#include "model/RFBGameStateClass.h"

// The copies of a game that a seat and a spectator may see. Whoever may not see a card gets a
// blank in its place (id 0, rank 0, colour 0, no flags), so every pile keeps its count and order
// and the copy encodes to as many bytes as the game itself.
//
// Face up for everybody: a card flagged so (a cut card, the start card, a shown hand, the crib
// once shown), the table pile outside the cut (the cards laid in the count), the waste pile (only
// ever cards laid in earlier counts) and every score line (what a show scored). A seat sees its
// own hand and its own saved hand besides.
class CardVisibility {
public:
    static RFBGameStateClass forSeat(const RFBGameStateClass& game, int seatId);
    static RFBGameStateClass forSpectator(const RFBGameStateClass& game);
    // The blank that stands for a card somebody may not see.
    static RfbCardClass hiddenCard();
};
