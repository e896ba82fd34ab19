#pragma once

#include <cairo.h>

#include "Paint.h"

namespace artgen {

enum class Suit { Diamonds, Hearts, Clubs, Spades };

// The suit shapes, drawn as filled paths.
class Suits {
public:
    static bool isRed(Suit s) { return s == Suit::Diamonds || s == Suit::Hearts; }
    static Rgba ink(Suit s);
    // The file prefix of the suit's faces ("d", "h", "c", "s").
    static const char* letter(Suit s);
    // Adds the suit's outline to the path: centred on (cx, cy), `size` high, upside down when `flip`.
    static void path(cairo_t* cr, Suit s, double cx, double cy, double size, bool flip = false);
    // Fills the shape in the suit's ink with a faint highlight.
    static void draw(cairo_t* cr, Suit s, double cx, double cy, double size, bool flip = false);
};

}  // namespace artgen
