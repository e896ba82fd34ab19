#pragma once

#include "Canvas.h"

namespace artgen {

// The score board layer's art: felt table, wooden pegging board, holes, pegs, crib mat and count plaque.
class BoardArt {
public:
    static constexpr int kBoardWidth = 432;
    static constexpr int kBoardHeight = 144;

    static void tableBackground(Canvas& c);
    static void board(Canvas& c);
    static void hole(Canvas& c);
    // The bottom player's peg is red (peg1), the top player's blue (peg2).
    static void peg(Canvas& c, bool bottomPlayer);
    static void crib(Canvas& c);
    static void countBackground(Canvas& c);
};

}  // namespace artgen
