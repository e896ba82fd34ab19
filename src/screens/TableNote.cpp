/*
 * Chooses the line from the game stage and the local player's hand; without that hand, or outside
 * the cut and the deal, the text is empty.
 */
#include "screens/TableNote.h"

std::string TableNote::textFor(const RFBGameStateClass& state, int me, const std::string& otherName)
{
    const RFBHandClass* mine = state.getHandByID(me);
    if (mine == nullptr) {
        return "";
    }
    switch (state.getGameStage()) {
    case STAGE_CUT:
        // The hint goes away once the player's hand holds a card.
        return mine->getNumCards() == 0 ? "Tap the deck to cut: the lower card deals" : "";
    case STAGE_DEAL:
        if (state.getCribberId_() == me) {
            return "You deal: the crib is yours";
        }
        return (otherName.empty() ? std::string("Your opponent") : otherName) + " deals: the crib is theirs";
    default:
        return "";
    }
}
