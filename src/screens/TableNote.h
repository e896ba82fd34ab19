#pragma once

#include "model/RFBGameStateClass.h"

#include <string>

// The line the table says to the player between plays: how to cut, who deals and so has the
// crib, what to throw and to whose crib, whose turn it is, and which hand is the crib at its show.
// Empty when there is nothing to say.
class TableNote {
public:
    // `me` is the local player's id; `otherName` the other seat's name, empty when not known.
    static std::string textFor(const RFBGameStateClass& state, int me, const std::string& otherName);
};
