#pragma once

#include "Canvas.h"
#include "Suits.h"

namespace artgen {

// The playing cards: 52 faces, the back and the highlight overlay.
class CardArt {
public:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 180;
    static constexpr int kHighlightMargin = 10;

    static void face(Canvas& c, Suit suit, int rank);
    static void back(Canvas& c);
    static void highlight(Canvas& c);
};

}  // namespace artgen
