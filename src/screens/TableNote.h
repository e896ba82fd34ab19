#pragma once

#include "model/RFBGameStateClass.h"

#include <string>

// The line the table says to the player between plays: how to cut, and who deals and so has the
// crib. Empty when there is nothing to say.
class TableNote {
public:
    // `me` is the local player's id; `otherName` the other seat's name, empty when not known.
    static std::string textFor(const RFBGameStateClass& state, int me, const std::string& otherName);
};
