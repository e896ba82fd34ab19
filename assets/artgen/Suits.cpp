/*
 * Draws the four card suits as cairo outlines. Each shape function traces its suit in a unit box,
 * and path() moves, scales and optionally mirrors that box into place, adding the result to the
 * context's current path. draw() builds on path() and fills the outline with a diagonal gradient
 * derived from ink().
 */
#include "Suits.h"

#include <cmath>

namespace artgen {

Rgba Suits::ink(Suit s) { return isRed(s) ? hex(0xc8102e) : hex(0x16181d); }

const char* Suits::letter(Suit s) {
    switch (s) {
        case Suit::Diamonds: return "d";
        case Suit::Hearts: return "h";
        case Suit::Clubs: return "c";
        case Suit::Spades: return "s";
    }
    // The switch names all four suits, so only a value cast from some other number gets here; it
    // yields an empty string, not null.
    return "";
}

// Each shape is drawn in a box from -0.5 to 0.5 (y down), then scaled to `size`.
static void heart(cairo_t* cr) {
    cairo_move_to(cr, 0, 0.5);
    cairo_curve_to(cr, -0.18, 0.28, -0.5, 0.1, -0.5, -0.18);
    cairo_curve_to(cr, -0.5, -0.42, -0.32, -0.5, -0.24, -0.5);
    cairo_curve_to(cr, -0.1, -0.5, -0.02, -0.4, 0, -0.3);
    cairo_curve_to(cr, 0.02, -0.4, 0.1, -0.5, 0.24, -0.5);
    cairo_curve_to(cr, 0.32, -0.5, 0.5, -0.42, 0.5, -0.18);
    cairo_curve_to(cr, 0.5, 0.1, 0.18, 0.28, 0, 0.5);
    cairo_close_path(cr);
}

static void diamond(cairo_t* cr) {
    cairo_move_to(cr, 0, -0.5);
    // The control points lie inside the straight edge, so the sides bow inwards; at size 100 the
    // diamond is 80 wide.
    cairo_curve_to(cr, 0.12, -0.3, 0.26, -0.14, 0.4, 0);
    cairo_curve_to(cr, 0.26, 0.14, 0.12, 0.3, 0, 0.5);
    cairo_curve_to(cr, -0.12, 0.3, -0.26, 0.14, -0.4, 0);
    cairo_curve_to(cr, -0.26, -0.14, -0.12, -0.3, 0, -0.5);
    cairo_close_path(cr);
}

static void spade(cairo_t* cr) {
    cairo_move_to(cr, 0, -0.5);
    cairo_curve_to(cr, 0.16, -0.26, 0.5, -0.1, 0.5, 0.14);
    cairo_curve_to(cr, 0.5, 0.32, 0.36, 0.4, 0.24, 0.4);
    cairo_curve_to(cr, 0.14, 0.4, 0.06, 0.34, 0.03, 0.26);
    cairo_curve_to(cr, 0.04, 0.38, 0.1, 0.46, 0.18, 0.5);
    cairo_line_to(cr, -0.18, 0.5);
    cairo_curve_to(cr, -0.1, 0.46, -0.04, 0.38, -0.03, 0.26);
    cairo_curve_to(cr, -0.06, 0.34, -0.14, 0.4, -0.24, 0.4);
    cairo_curve_to(cr, -0.36, 0.4, -0.5, 0.32, -0.5, 0.14);
    cairo_curve_to(cr, -0.5, -0.1, -0.16, -0.26, 0, -0.5);
    cairo_close_path(cr);
}

static void club(cairo_t* cr) {
    const double r = 0.2;
    // A new sub-path keeps cairo_arc from drawing a line to the circle from the last point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, -0.28, r, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, -0.27, 0.08, r, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0.27, 0.08, r, 0, 2 * M_PI);
    cairo_move_to(cr, -0.1, -0.05);
    cairo_line_to(cr, 0.1, -0.05);
    cairo_line_to(cr, 0.1, 0.1);
    cairo_line_to(cr, -0.1, 0.1);
    cairo_close_path(cr);
    cairo_move_to(cr, -0.045, 0.0);
    cairo_curve_to(cr, -0.04, 0.3, -0.08, 0.42, -0.2, 0.5);
    cairo_line_to(cr, 0.2, 0.5);
    cairo_curve_to(cr, 0.08, 0.42, 0.04, 0.3, 0.045, 0.0);
    cairo_close_path(cr);
}

void Suits::path(cairo_t* cr, Suit s, double cx, double cy, double size, bool flip) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, size, flip ? -size : size);
    switch (s) {
        case Suit::Diamonds: diamond(cr); break;
        case Suit::Hearts: heart(cr); break;
        case Suit::Clubs: club(cr); break;
        case Suit::Spades: spade(cr); break;
    }
    // Cairo does not save the path with the rest of its state, so this undoes the scaling but
    // keeps the outline just added.
    cairo_restore(cr);
}

void Suits::draw(cairo_t* cr, Suit s, double cx, double cy, double size, bool flip) {
    const Rgba base = ink(s);
    // The gradient is laid out in the caller's coordinates, so its light end stays at the upper
    // left even when flip is set.
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - size / 2, cy - size / 2, cx + size / 2, cy + size / 2);
    const Rgba hi = lighter(base, 0.18);
    const Rgba lo = darker(base, 0.15);
    cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
    // An outline already pending in cr would be filled as well, so the path must be empty on
    // entry.
    path(cr, s, cx, cy, size, flip);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

}  // namespace artgen
