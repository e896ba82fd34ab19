/*
 * Turns the game stage, as seen from the local seat, into one line of text. The local hand is
 * looked up first, and without one the answer is empty; after that each stage picks its wording
 * from the cribber, the player on turn or the number of cards held.
 */
#include "screens/TableNote.h"

namespace {
// Cards a seat keeps once it has thrown to the crib.
constexpr int kHandAfterDiscard = 4;
} // namespace

std::string TableNote::textFor(const RFBGameStateClass& state, int me, const std::string& otherName)
{
    const RFBHandClass* mine = state.getHandByID(me);
    if (mine == nullptr) {
        return "";
    }
    const std::string other = otherName.empty() ? std::string("your opponent") : otherName;
    switch (state.getGameStage()) {
    case STAGE_DISCARD: {
        // With six cards in hand, 6 - 4 gives "two", with five "one"; at four the throw is done
        // and the line names the other seat instead.
        const int toThrow = mine->getNumCards() - kHandAfterDiscard;
        if (toThrow > 0) {
            const std::string crib = state.getCribberId_() == me ? "your crib" : other + "'s crib";
            return std::string("Throw ") + (toThrow == 1 ? "one" : "two") + " to " + crib;
        }
        return "Waiting for " + other;
    }
    case STAGE_PEGGING:
        return state.getCurrentTurnPlayerId() == me ? "Your turn" : "Waiting for " + other;
    case STAGE_CUT:
        return mine->getNumCards() == 0 ? "Tap the deck to cut: the lower card deals" : "";
    case STAGE_DEAL:
        if (state.getCribberId_() == me) {
            return "You deal: the crib is yours";
        }
        return (otherName.empty() ? std::string("Your opponent") : otherName) + " deals: the crib is theirs";
    case STAGE_SHOW_CRIB:
        return "Crib";
    default:
        return "";
    }
}
