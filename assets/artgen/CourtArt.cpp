/*
 * Draws the double-ended figure of a court card from cairo paths. CourtArt::panel paints a cream
 * ground, runs bust twice, the second time turned by half a circle, and lays the middle rule and
 * the frames over both halves. bust takes the colours of the suit and paints from back to front:
 * robe, face, headgear, then the held object and the hand that grips it. The figure is centred by
 * the width it is given, but most heights are fixed numbers measured down from the top of a half,
 * so it does not stretch with the panel.
 */
#include "CourtArt.h"

#include <cmath>

#include "Paint.h"

namespace artgen {

namespace {

// The robe colour covers the main cloth and the trim the collar and front strip. The accent goes
// to small parts: the jack's shoulder band and feather, and the petals of the queen's flower.
struct Dress {
    Rgba robe;
    Rgba trim;
    Rgba accent;
};

Dress dressFor(Suit s) {
    switch (s) {
        case Suit::Hearts: return {hex(0xc8102e), hex(0xe8b83a), hex(0x2856b8)};
        case Suit::Diamonds: return {hex(0xe2a019), hex(0xc8102e), hex(0x2856b8)};
        case Suit::Clubs: return {hex(0x2856b8), hex(0xe8b83a), hex(0xc8102e)};
        case Suit::Spades: return {hex(0x23262e), hex(0xe8b83a), hex(0xc8102e)};
    }
    // Reached only by a value that matches no case; the defaults of Rgba then make all three
    // colours opaque black.
    return {};
}

// The gold is the trim colour of hearts, clubs and spades too, so crowns match the trim there;
// diamonds have red trim under a gold crown.
const Rgba kGold = hex(0xe8b83a);
const Rgba kSkin = hex(0xf4d3b2);
const Rgba kLine = hex(0x3a2a1e);

// Fills the current path and outlines it with kLine. The fill preserves the path so that the
// stroke can use it, and the stroke then clears it, so the next shape starts fresh. Source and
// line width stay changed afterwards.
void fillStroke(cairo_t* cr, Rgba fill, double width = 0.8) {
    setSource(cr, fill);
    cairo_fill_preserve(cr);
    setSource(cr, kLine);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// A bell shape from shoulders 18 units wide at y 36 to a hem 66 units wide at the bottom. It only
// builds the path, because robe needs the same outline once to paint and once to clip.
void robePath(cairo_t* cr, double cx, double bottom) {
    cairo_move_to(cr, cx - 33, bottom);
    cairo_curve_to(cr, cx - 32, 48, cx - 26, 40, cx - 9, 36);
    cairo_line_to(cr, cx + 9, 36);
    cairo_curve_to(cr, cx + 26, 40, cx + 32, 48, cx + 33, bottom);
    cairo_close_path(cr);
}

void robe(cairo_t* cr, double cx, double bottom, const Dress& d, Suit suit, int rank) {
    robePath(cr, cx, bottom);
    fillStroke(cr, d.robe);
    // A band across the shoulders: ermine for the king and queen, a chequered collar for the jack.
    cairo_save(cr);
    // The first painting used up the path, so it is built again as a clip. The band runs out to 34
    // units on each side, one more than the hem, and the clip trims it to the edge of the robe.
    robePath(cr, cx, bottom);
    cairo_clip(cr);
    cairo_move_to(cr, cx - 34, 47);
    cairo_curve_to(cr, cx - 20, 38, cx + 20, 38, cx + 34, 47);
    cairo_line_to(cr, cx + 34, 40);
    cairo_curve_to(cr, cx + 20, 31, cx - 20, 31, cx - 34, 40);
    cairo_close_path(cr);
    fillStroke(cr, rank == 11 ? d.accent : hex(0xfbf8f0), 0.6);
    setSource(cr, rank == 11 ? d.trim : kLine);
    for (int i = -3; i <= 3; ++i) {
        const double x = cx + i * 8.5;
        // The marks drop towards the sides to follow the curve of the band: y is 41.5 in the
        // middle and 44.2 at i = 3, 25.5 units out.
        const double y = 41.5 + std::abs(i) * 0.9;
        if (rank == 11) {
            cairo_rectangle(cr, x - 2, y - 2, 4, 4);
        } else {
            cairo_move_to(cr, x, y - 1.8);
            cairo_line_to(cr, x + 1.2, y + 1.2);
            cairo_line_to(cr, x - 1.2, y + 1.2);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // Trim down the front and a collar in the second colour.
    cairo_move_to(cr, cx - 10, 36);
    cairo_line_to(cr, cx, 47);
    cairo_line_to(cr, cx + 10, 36);
    cairo_close_path(cr);
    fillStroke(cr, d.trim);
    // The strip starts at y 47, where the point of the collar ends, and runs off the lower edge of
    // the half.
    cairo_rectangle(cr, cx - 3, 47, 6, bottom - 47);
    fillStroke(cr, d.trim, 0.6);
    // The suit emblem on the chest tells the suit at a glance.
    cairo_arc(cr, cx - 17, 55, 7, 0, 2 * M_PI);
    // The white disc goes down first so that the emblem has the same ground on a robe of any
    // colour.
    fillStroke(cr, hex(0xffffff), 0.7);
    Suits::draw(cr, suit, cx - 17, 55, 10);
}

void hand(cairo_t* cr, double x, double y) {
    cairo_arc(cr, x, y, 3.4, 0, 2 * M_PI);
    fillStroke(cr, kSkin, 0.6);
}

void face(cairo_t* cr, double cx, double cy, bool beard) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 1.0, 1.12);
    cairo_arc(cr, 0, 0, 9.5, 0, 2 * M_PI);
    // The stretch is undone before painting. The path keeps its oval shape, 9.5 * 1.12 = 10.64
    // units from centre to top, while the outline is drawn with an even pen width.
    cairo_restore(cr);
    fillStroke(cr, kSkin);
    setSource(cr, kLine);
    cairo_arc(cr, cx - 3.5, cy - 1.5, 1.1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, cx + 3.5, cy - 1.5, 1.1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0.93, 0.45, 0.45, 0.45);
    cairo_arc(cr, cx - 5.5, cy + 2.5, 1.8, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, cx + 5.5, cy + 2.5, 1.8, 0, 2 * M_PI);
    cairo_fill(cr);
    // The beard covers the lower part of the face and falls to cy + 18, over the robe. It has to
    // come before the mouth, which would otherwise be hidden.
    if (beard) {
        cairo_move_to(cr, cx - 9, cy + 1);
        cairo_curve_to(cr, cx - 9, cy + 12, cx - 4, cy + 17, cx, cy + 18);
        cairo_curve_to(cr, cx + 4, cy + 17, cx + 9, cy + 12, cx + 9, cy + 1);
        cairo_curve_to(cr, cx + 6, cy + 6, cx + 3, cy + 4, cx, cy + 4);
        cairo_curve_to(cr, cx - 3, cy + 4, cx - 6, cy + 6, cx - 9, cy + 1);
        cairo_close_path(cr);
        fillStroke(cr, hex(0x9b8f86), 0.7);
    }
    setSource(cr, beard ? hex(0x5a2a20) : hex(0xb8404a));
    cairo_set_line_width(cr, 1.0);
    // With y pointing down, the arc from 45 to 135 degrees passes through the lowest point of the
    // circle, so the mouth curves up at its ends.
    cairo_arc(cr, cx, cy + 3.5, 3, 0.25 * M_PI, 0.75 * M_PI);
    cairo_stroke(cr);
}

// The tip of the middle point is at top and the base 12 units lower. bust passes 2, which puts the
// base at 14, just above the upper edge of the head at 25 - 10.64 = 14.36.
void kingCrown(cairo_t* cr, double cx, double top) {
    cairo_move_to(cr, cx - 11, top + 12);
    cairo_line_to(cr, cx - 12, top + 2);
    cairo_line_to(cr, cx - 6, top + 7);
    cairo_line_to(cr, cx, top);
    cairo_line_to(cr, cx + 6, top + 7);
    cairo_line_to(cr, cx + 12, top + 2);
    cairo_line_to(cr, cx + 11, top + 12);
    cairo_close_path(cr);
    fillStroke(cr, kGold);
    const double xs[3] = {-6, 0, 6};
    for (double dx : xs) {
        cairo_arc(cr, cx + dx, top + 9.5, 1.3, 0, 2 * M_PI);
        setSource(cr, dx == 0 ? hex(0xc8102e) : hex(0x2856b8));
        cairo_fill(cr);
    }
}

void queenCrown(cairo_t* cr, double cx, double top) {
    cairo_move_to(cr, cx - 9, top + 10);
    cairo_line_to(cr, cx - 9, top + 5);
    cairo_line_to(cr, cx - 4.5, top + 7);
    cairo_line_to(cr, cx, top + 2);
    cairo_line_to(cr, cx + 4.5, top + 7);
    cairo_line_to(cr, cx + 9, top + 5);
    cairo_line_to(cr, cx + 9, top + 10);
    cairo_close_path(cr);
    fillStroke(cr, kGold);
    const double xs[3] = {-9, 0, 9};
    const double ys[3] = {4, 1, 4};
    // Each pearl is centred one unit above one of the three high points, so it covers the tip.
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, cx + xs[i], top + ys[i], 1.6, 0, 2 * M_PI);
        fillStroke(cr, hex(0xffffff), 0.5);
    }
}

void jackCap(cairo_t* cr, double cx, double top, const Dress& d) {
    // A feather sweeping back from the cap.
    cairo_move_to(cr, cx - 6, top + 8);
    cairo_curve_to(cr, cx - 14, top - 2, cx - 22, top - 2, cx - 26, top + 3);
    cairo_curve_to(cr, cx - 20, top + 1, cx - 14, top + 4, cx - 8, top + 10);
    cairo_close_path(cr);
    // The feather is painted before the cap so that the cap hides its root.
    fillStroke(cr, d.accent, 0.6);
    cairo_save(cr);
    cairo_translate(cr, cx, top + 8);
    cairo_scale(cr, 1.0, 0.42);
    cairo_arc(cr, 0, 0, 13, 0, 2 * M_PI);
    cairo_restore(cr);
    fillStroke(cr, d.trim);
    cairo_rectangle(cr, cx - 10, top + 9, 20, 3);
    fillStroke(cr, d.robe, 0.6);
}

void sceptre(cairo_t* cr, double x, double bottom) {
    // The staff is stroked twice on the same line: 2.4 wide in the dark colour, then 1.4 wide in
    // gold, which leaves a dark edge of 0.5 on both sides.
    cairo_set_line_width(cr, 2.4);
    setSource(cr, kLine);
    cairo_move_to(cr, x, bottom);
    cairo_line_to(cr, x, 16);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.4);
    setSource(cr, kGold);
    cairo_move_to(cr, x, bottom);
    cairo_line_to(cr, x, 16);
    cairo_stroke(cr);
    cairo_arc(cr, x, 13, 3.6, 0, 2 * M_PI);
    fillStroke(cr, kGold, 0.7);
    setSource(cr, kLine);
    cairo_set_line_width(cr, 0.8);
    // The small cross stands on the orb, whose top is at 13 - 3.6 = 9.4.
    cairo_move_to(cr, x, 6.5);
    cairo_line_to(cr, x, 9.5);
    cairo_move_to(cr, x - 1.5, 8);
    cairo_line_to(cr, x + 1.5, 8);
    cairo_stroke(cr);
}

void flower(cairo_t* cr, double x, double bottom, const Dress& d) {
    cairo_set_line_width(cr, 1.2);
    setSource(cr, hex(0x2e7d32));
    cairo_move_to(cr, x - 2, bottom - 6);
    cairo_curve_to(cr, x, 48, x + 1, 42, x, 34);
    cairo_stroke(cr);
    for (int i = 0; i < 5; ++i) {
        // Five petals 72 degrees apart; taking off a quarter turn puts the first straight up, at y
        // 28.
        const double a = i * 2 * M_PI / 5 - M_PI / 2;
        cairo_arc(cr, x + 3 * std::cos(a), 31 + 3 * std::sin(a), 2.4, 0, 2 * M_PI);
        fillStroke(cr, d.accent, 0.5);
    }
    cairo_arc(cr, x, 31, 1.6, 0, 2 * M_PI);
    setSource(cr, kGold);
    cairo_fill(cr);
}

void halberd(cairo_t* cr, double x, double bottom) {
    cairo_set_line_width(cr, 1.8);
    setSource(cr, hex(0x7a5230));
    cairo_move_to(cr, x, bottom);
    cairo_line_to(cr, x, 6);
    cairo_stroke(cr);
    // The spear point runs from y 2 to 8 and covers the end of the shaft at 6, so it is painted
    // after the shaft.
    cairo_move_to(cr, x, 2);
    cairo_line_to(cr, x + 2, 8);
    cairo_line_to(cr, x - 2, 8);
    cairo_close_path(cr);
    fillStroke(cr, hex(0xd8dde3), 0.5);
    cairo_move_to(cr, x, 9);
    cairo_curve_to(cr, x + 6, 8, x + 8, 12, x + 7, 17);
    cairo_line_to(cr, x, 15);
    cairo_close_path(cr);
    fillStroke(cr, hex(0xd8dde3), 0.5);
}

// One half of the figure, seen from the chest up, in a box w wide and h high.
void bust(cairo_t* cr, Suit suit, int rank, double w, double h) {
    // Here h is the height of one half, not of the panel. The figure stands two units right of the
    // middle, which becomes two units left in the turned half.
    const Dress d = dressFor(suit);
    const double cx = w / 2 + 2;
    const double headY = 25;
    if (rank == 12) {
        // Long hair behind the queen's head and shoulders.
        cairo_move_to(cr, cx - 12, headY - 6);
        cairo_curve_to(cr, cx - 18, headY + 6, cx - 17, headY + 16, cx - 13, headY + 20);
        cairo_line_to(cr, cx + 13, headY + 20);
        cairo_curve_to(cr, cx + 17, headY + 16, cx + 18, headY + 6, cx + 12, headY - 6);
        cairo_close_path(cr);
        fillStroke(cr, hex(0xb8742a));
    }
    // The hem and the shafts go to h + 1, just past the clip set by panel, so no bottom outline
    // shows along the middle rule. The robe comes before the face because the king's beard hangs
    // over it.
    robe(cr, cx, h + 1, d, suit, rank);
    face(cr, cx, headY, rank == 13);
    if (rank == 13) {
        kingCrown(cr, cx, headY - 23);
        sceptre(cr, cx + 25, h + 1);
        hand(cr, cx + 25, 50);
    } else if (rank == 12) {
        // The fringe is painted over the forehead and peaks at y 15.5, where the base of the crown
        // at y 15 meets it.
        cairo_move_to(cr, cx - 9.5, headY - 2);
        cairo_curve_to(cr, cx - 8, headY - 12, cx + 8, headY - 12, cx + 9.5, headY - 2);
        cairo_curve_to(cr, cx + 4, headY - 7, cx - 4, headY - 7, cx - 9.5, headY - 2);
        cairo_close_path(cr);
        fillStroke(cr, hex(0xb8742a), 0.6);
        queenCrown(cr, cx, headY - 20);
        flower(cr, cx + 24, h + 1, d);
        hand(cr, cx + 23, 52);
    } else {
        // Ranks other than 12 and 13 all come here, but robe gives the chequered band to 11 alone,
        // so the rank has to be from 11 to 13 for a consistent figure.
        cairo_move_to(cr, cx - 9.5, headY - 1);
        cairo_curve_to(cr, cx - 10, headY - 10, cx + 10, headY - 10, cx + 9.5, headY - 1);
        cairo_curve_to(cr, cx + 5, headY - 5, cx - 5, headY - 5, cx - 9.5, headY - 1);
        cairo_close_path(cr);
        fillStroke(cr, hex(0x5b3a1e), 0.6);
        jackCap(cr, cx, headY - 18, d);
        halberd(cr, cx + 25, h + 1);
        hand(cr, cx + 25, 48);
    }
}

}  // namespace

void CourtArt::panel(cairo_t* cr, Suit suit, int rank, double x, double y, double w, double h) {
    const Rgba ink = Suits::ink(suit);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rectangle(cr, 0, 0, w, h);
    setVerticalGradient(cr, 0, h, hex(0xfff8e6), hex(0xf3e6c4));
    cairo_fill(cr);
    for (int half = 0; half < 2; ++half) {
        cairo_save(cr);
        if (half == 1) {
            // Moving to the far corner and turning by half a circle maps (0, 0) to (w, h) and (w,
            // h / 2) to (0, h / 2), so the second half fills the lower part and meets the first on
            // the middle line.
            cairo_translate(cr, w, h);
            cairo_rotate(cr, M_PI);
        }
        // The clip stops the robe and the shafts from running into the other half. The restore at
        // the end of the pass drops both clip and turn.
        cairo_rectangle(cr, 0, 0, w, h / 2);
        cairo_clip(cr);
        bust(cr, suit, rank, w, h / 2);
        cairo_restore(cr);
    }
    // The two halves meet on a middle rule, as on a double-ended card.
    cairo_set_line_width(cr, 0.8);
    setSource(cr, ink);
    cairo_move_to(cr, 0, h / 2);
    cairo_line_to(cr, w, h / 2);
    cairo_stroke(cr);
    // The outer frame still uses the suit's ink set for the middle rule; only the thin inner frame
    // changes to gold. Both come last so that they lie over the figure.
    cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_rectangle(cr, 2.5, 2.5, w - 5, h - 5);
    cairo_set_line_width(cr, 0.5);
    setSource(cr, kGold);
    cairo_stroke(cr);
    cairo_restore(cr);
}

}  // namespace artgen
