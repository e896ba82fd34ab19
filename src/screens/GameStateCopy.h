#pragma once

#include "model/RFBGameStateClass.h"

// How a table layer takes its own copy of a game state handed over by the network thread: through
// the state's wire encoding in a 10000-byte buffer, so the copy shares nothing with the original.
class GameStateCopy {
public:
    // False, and `to` unchanged, when the encoding does not read back.
    static bool copy(const RFBGameStateClass& from, RFBGameStateClass& to);
};
