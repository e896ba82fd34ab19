#pragma once

#include <cairo.h>

#include "Suits.h"

namespace artgen {

// The framed, double-ended figure in the middle of a jack, queen or king.
class CourtArt {
public:
    // Draws the panel of `rank` (11 jack, 12 queen, 13 king) into the rectangle given.
    static void panel(cairo_t* cr, Suit suit, int rank, double x, double y, double w, double h);
};

}  // namespace artgen
