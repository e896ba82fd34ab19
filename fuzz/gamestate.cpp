// Parses arbitrary bytes as a game-state record; an accepted record must re-encode to bytes that
// parse back to it, and a rejected one must leave the record as it was.

#include "model/RFBGameStateClass.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

bool sameRecord(const RFBGameStateClass& a, const RFBGameStateClass& b)
{
    return a.numHands == b.numHands && a.numOldHands == b.numOldHands && a.numScoreHands == b.numScoreHands &&
           a.stage == b.stage && a.currentTurnPlayerId == b.currentTurnPlayerId && a.cribberId == b.cribberId &&
           a.lastThrowerId == b.lastThrowerId && a.hands == b.hands && a.oldHands == b.oldHands &&
           a.scoreHands == b.scoreHands;
}

// Predicts how many bytes getInBuff() needs: the record header, then for each hand in the three
// lists a hand header plus 4 bytes a card. Two hands of 5 and 0 cards thus add two hand headers
// and 20 bytes.
int encodedSize(const RFBGameStateClass& s)
{
    std::size_t n = RFBGameStateClass::HEADER_SIZE;
    for (const auto* list : {&s.hands, &s.oldHands, &s.scoreHands})
        for (const RFBHandClass& h : *list)
            n += RFBHandClass::HEADER_SIZE + 4 * h.cards.size();
    return static_cast<int>(n);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<char> input(data, data + size);
    RFBGameStateClass state;
    // Taken before parsing, so a rejected input can be shown to have changed nothing.
    const RFBGameStateClass before = state;
    const int used = state.parseFromBuff(input.data(), static_cast<int>(input.size()));
    if (used < 0) {
        if (!sameRecord(state, before))
            std::abort();
        return 0;
    }
    // Using fewer bytes than were given is fine, claiming more is not; the hand count must also
    // match the list really built.
    if (used > static_cast<int>(size) || state.numHands != static_cast<int>(state.hands.size()))
        std::abort();
    // Records too long for the 10000-byte buffer below are passed over, not counted as failures.
    if (encodedSize(state) > 10000)
        return 0;
    std::vector<char> buf(10000);
    const int written = state.getInBuff(buf.data(), static_cast<int>(buf.size()));
    // Writing must produce exactly as many bytes as parsing consumed.
    if (written != used)
        std::abort();
    RFBGameStateClass again;
    if (again.parseFromBuff(buf.data(), written) != written || !sameRecord(again, state))
        std::abort();
    return 0;
}
