/*
 * Paints the timer, buttons, panels and other widgets with cairo, one function per image, each
 * taking its geometry from the canvas it is given. Drawing goes from back to front: shadow, body,
 * rim, then icon or text. buttonFace, roundButton and panelFrame hold the looks that several
 * widgets share, and the public functions add sizes, colours and icons. Line widths, caps and
 * sources mostly stay set on the context afterwards, so each step sets what it needs. The round
 * widgets take their centre from the width alone and so expect a square canvas.
 */
#include "WidgetArt.h"

#include <cmath>

#include "Fonts.h"
#include "Suits.h"

namespace artgen {

namespace {

// The gold and cream values are written out again below wherever they need an alpha (panel line,
// popup rule, dial marks), so a new shade must be changed there too.
const Rgba kGold = hex(0xd9b44a);
const Rgba kGoldLight = hex(0xf6dc86);
const Rgba kCream = hex(0xfff3d6);

// Cairo measures angles in radians from three o'clock, and they grow clockwise here because y
// points down.
double rad(double degrees) { return degrees * M_PI / 180.0; }

// A glossy pill or rounded button face: gradient body, rim, and a soft shine on the upper half.
void buttonFace(cairo_t* cr, double x, double y, double w, double h, double r, Rgba top, Rgba bottom, Rgba rim,
                bool pressed) {
    // When pressed, the shadow's offset shrinks from 3 to 1.5 while the face sinks by 1.5, so the
    // gap between them closes and the button looks pushed in.
    softShadow(cr, x + 1, y + (pressed ? 1.5 : 3), w - 2, h - 2, r, 2.5, 0.45);
    const double dy = pressed ? 1.5 : 0;
    roundedRect(cr, x, y + dy, w, h, r);
    setVerticalGradient(cr, y + dy, y + dy + h, pressed ? darker(top, 0.15) : top, pressed ? darker(bottom, 0.15) : bottom);
    // The path is kept so that the rim follows the same outline. The 2-unit stroke is centred on
    // it and reaches 1 unit outside the face, which callers must leave room for.
    cairo_fill_preserve(cr);
    setSource(cr, rim);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    roundedRect(cr, x + 3, y + dy + 2.5, w - 6, h * 0.45, r * 0.8);
    setVerticalGradient(cr, y + dy, y + dy + h * 0.5, {1, 1, 1, pressed ? 0.12 : 0.3}, {1, 1, 1, 0.02});
    cairo_fill(cr);
}

// A round table button with a dark body and a gold rim; the caller draws the icon.
void roundButton(cairo_t* cr, double size, bool pressed) {
    const double c = size / 2;
    // The 3-unit margin holds the outer half of the rim, 1.1 units, and part of the shadow.
    const double r = size / 2 - 3;
    // Six faint discs add up to a soft edge: the outermost ring gets one layer of 0.07, while
    // under all six the darkness reaches 1 - 0.93^6, about 0.35.
    for (int i = 6; i >= 1; --i) {
        cairo_arc(cr, c + 0.5, c + 2, r + i * 0.5, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.07);
        cairo_fill(cr);
    }
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    // The light spot sits up and to the left, half a radius from the centre. With its own radius
    // of 0.1 r it stays inside the outer circle, so the gradient covers the whole disc.
    cairo_pattern_t* p = cairo_pattern_create_radial(c - r * 0.3, c - r * 0.4, r * 0.1, c, c, r);
    const Rgba inner = pressed ? hex(0xb07a2a) : hex(0x6a2a1a);
    const Rgba outer = pressed ? hex(0x6a4210) : hex(0x34110a);
    cairo_pattern_add_color_stop_rgb(p, 0, inner.r, inner.g, inner.b);
    cairo_pattern_add_color_stop_rgb(p, 1, outer.r, outer.g, outer.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the source pattern, so ours can be dropped here.
    cairo_pattern_destroy(p);
    setSource(cr, kGold);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    // The ring's outer edge is at r - 3 and the rim's inner edge at r - 1.1, which leaves a dark
    // gap of 1.9 between them.
    cairo_arc(cr, c, c, r - 3.5, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 0.85, 0.5, 0.25);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void panelFrame(cairo_t* cr, double w, double h, double r) {
    softShadow(cr, 4, 6, w - 8, h - 9, r, 4, 0.5);
    roundedRect(cr, 3, 3, w - 6, h - 7, r);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.42, 0.16, 0.1);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.22, 0.07, 0.04);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    setSource(cr, kGold);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // This inner line runs 6 units inside the body on all four sides. Its radius is r - 5, so r
    // must be larger than 5.
    roundedRect(cr, 9, 9, w - 18, h - 19, r - 5);
    setSource(cr, hex(0xd9b44a, 0.55));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

}  // namespace

void WidgetArt::timerCircle(Canvas& c) {
    cairo_t* cr = c.cr();
    const double m = c.width() / 2;
    // Moved down by 1 with a radius of m - 1, the shadow just touches the bottom edge of the
    // canvas.
    cairo_arc(cr, m, m + 1, m - 1, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    cairo_arc(cr, m, m, m - 2, 0, 2 * M_PI);
    setSource(cr, hex(0x1b2a20, 0.85));
    cairo_fill_preserve(cr);
    setSource(cr, kCream);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.4);
    for (int i = 0; i < 12; ++i) {
        // Subtracting 90 puts mark 0 at twelve o'clock; mark 3 comes out at 0 degrees, which is
        // three o'clock.
        const double a = rad(i * 30 - 90);
        // Marks end at m - 4.5, so the quarter-hour ones are 4.5 long and the others 2.5.
        const double r0 = m - (i % 3 == 0 ? 9 : 7);
        cairo_move_to(cr, m + r0 * std::cos(a), m + r0 * std::sin(a));
        cairo_line_to(cr, m + (m - 4.5) * std::cos(a), m + (m - 4.5) * std::sin(a));
    }
    setSource(cr, hex(0xfff3d6, 0.8));
    cairo_stroke(cr);
}

void WidgetArt::timerSlice(Canvas& c) {
    cairo_t* cr = c.cr();
    const double m = c.width() / 2;
    // From twelve o'clock, clockwise (y points down); a hair over ten degrees so neighbours meet.
    cairo_move_to(cr, m, m);
    // With a current point set, cairo_arc first draws a line from it to the start of the arc,
    // which gives the wedge its first side. The sweep runs from -90 to -79.5 degrees, so wedges
    // turned in steps of ten overlap by half a degree.
    cairo_arc(cr, m, m, m - 5, rad(-90), rad(-90 + kSliceDegrees));
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(m, m, 0, m, m, m - 5);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.86, 0.42);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.93, 0.55, 0.12);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void WidgetArt::spotlight(Canvas& c) {
    cairo_t* cr = c.cr();
    const double m = c.width() / 2;
    // The opacity peaks at 0.85 at 78 percent of the radius, so the light reads as a ring around a
    // faint centre. It falls to 0 at the rim, which hides the edge of the disc.
    cairo_pattern_t* p = cairo_pattern_create_radial(m, m, 0, m, m, m);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.97, 0.8, 0.12);
    cairo_pattern_add_color_stop_rgba(p, 0.55, 1, 0.95, 0.7, 0.25);
    cairo_pattern_add_color_stop_rgba(p, 0.78, 1, 0.92, 0.55, 0.85);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.9, 0.5, 0);
    cairo_arc(cr, m, m, m, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void WidgetArt::activityIndicator(Canvas& c) {
    cairo_t* cr = c.cr();
    const double m = c.width() / 2;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Round caps add half the line width to each end. On a 44-unit canvas the line is 4 wide and a
    // spoke reaches 18.7 + 2 = 20.7 from the centre, inside the 22 available.
    cairo_set_line_width(cr, c.width() / 11);
    for (int i = 0; i < 12; ++i) {
        const double a = rad(i * 30);
        const double r0 = m * 0.45;
        const double r1 = m * 0.85;
        cairo_move_to(cr, m + r0 * std::cos(a), m + r0 * std::sin(a));
        cairo_line_to(cr, m + r1 * std::cos(a), m + r1 * std::sin(a));
        // Opacity climbs clockwise from 0.15 at the first spoke to 1 at the last. Each spoke is
        // stroked by itself because a stroke has only one source.
        cairo_set_source_rgba(cr, 1, 1, 1, 0.15 + 0.85 * i / 11.0);
        cairo_stroke(cr);
    }
}

void WidgetArt::tickMark(Canvas& c) {
    cairo_t* cr = c.cr();
    const double m = c.width() / 2;
    cairo_arc(cr, m, m + 1, m - 1, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_fill(cr);
    cairo_arc(cr, m, m, m - 2, 0, 2 * M_PI);
    setVerticalGradient(cr, 0, c.height(), hex(0x4cc35a), hex(0x1f8a32));
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, c.width() / 9);
    // The points are multiples of half the width, so 1 is the centre. On a 36-unit canvas the tick
    // runs through about (9.9, 18.4), (15.8, 24.5) and (26.6, 11.9).
    cairo_move_to(cr, m * 0.55, m * 1.02);
    cairo_line_to(cr, m * 0.88, m * 1.36);
    cairo_line_to(cr, m * 1.48, m * 0.66);
    cairo_stroke(cr);
}

void WidgetArt::okButton(Canvas& c, bool pressed) {
    cairo_t* cr = c.cr();
    const double w = c.width();
    const double h = c.height();
    // A radius of half the face's height turns the ends into half circles.
    buttonFace(cr, 4, 3, w - 8, h - 9, (h - 9) / 2, hex(0x5cc46a), hex(0x1f7a32), kGoldLight, pressed);
    setSource(cr, hex(0x0d3d18, 0.6));
    // The dark copy goes first and 1.5 lower, leaving a shadow under the white text. The pressed
    // shift must equal dy in buttonFace, or the label would slide against the face.
    drawText(cr, FontBook::getInst().rounded(), 26, "OK", w / 2, h / 2 - 1 + (pressed ? 1.5 : 0) + 1.5);
    cairo_set_source_rgb(cr, 1, 1, 1);
    drawText(cr, FontBook::getInst().rounded(), 26, "OK", w / 2, h / 2 - 1 + (pressed ? 1.5 : 0));
}

void WidgetArt::homeButton(Canvas& c, bool pressed) {
    cairo_t* cr = c.cr();
    const double s = c.width();
    roundButton(cr, s, pressed);
    const double m = s / 2;
    // The house is a single outline: roof, right wall, a doorway 6 wide and 7 high cut in from
    // below, then the left wall. Its offsets are fixed, so it does not grow with the canvas.
    cairo_move_to(cr, m, m - 12);
    cairo_line_to(cr, m + 13, m);
    cairo_line_to(cr, m + 9, m);
    cairo_line_to(cr, m + 9, m + 11);
    cairo_line_to(cr, m + 3, m + 11);
    cairo_line_to(cr, m + 3, m + 4);
    cairo_line_to(cr, m - 3, m + 4);
    cairo_line_to(cr, m - 3, m + 11);
    cairo_line_to(cr, m - 9, m + 11);
    cairo_line_to(cr, m - 9, m);
    cairo_line_to(cr, m - 13, m);
    cairo_close_path(cr);
    setSource(cr, kCream);
    cairo_fill(cr);
}

void WidgetArt::explainButton(Canvas& c, bool pressed) {
    cairo_t* cr = c.cr();
    const double s = c.width();
    roundButton(cr, s, pressed);
    // roundButton leaves its faint ring colour as the source, so the icon colour has to be set
    // after it.
    setSource(cr, kCream);
    drawText(cr, FontBook::getInst().rounded(), 30, "?", s / 2, s / 2);
}

void WidgetArt::chatButton(Canvas& c) {
    cairo_t* cr = c.cr();
    const double s = c.width();
    roundButton(cr, s, false);
    const double m = s / 2;
    roundedRect(cr, m - 14, m - 11, 28, 18, 6);
    cairo_move_to(cr, m - 7, m + 6);
    cairo_line_to(cr, m - 10, m + 13);
    cairo_line_to(cr, m - 1, m + 6);
    cairo_close_path(cr);
    setSource(cr, kCream);
    cairo_fill(cr);
    setSource(cr, hex(0x4a1a10));
    for (int i = -1; i <= 1; ++i) {
        // The dots are 7 apart and sit at m - 2, the middle of a bubble that spans m - 11 to m +
        // 7.
        cairo_arc(cr, m + i * 7, m - 2, 2, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

void WidgetArt::popupBackground(Canvas& c) {
    cairo_t* cr = c.cr();
    const double w = c.width();
    const double h = c.height();
    panelFrame(cr, w, h, 18);
    // A darker band behind the title.
    cairo_save(cr);
    // These numbers repeat panelFrame's inner line for a radius of 18 (18 - 5 = 13), so the band
    // stops at that line; change the two together.
    roundedRect(cr, 9, 9, w - 18, h - 19, 13);
    cairo_clip(cr);
    cairo_rectangle(cr, 9, 9, w - 18, 46);
    setVerticalGradient(cr, 9, 55, hex(0x000000, 0.35), hex(0x000000, 0.15));
    cairo_fill(cr);
    cairo_restore(cr);
    // The band ends at 55, and a 1-unit line centred on 55.5 covers exactly 55 to 56 instead of
    // straddling two rows.
    cairo_move_to(cr, 30, 55.5);
    cairo_line_to(cr, w - 30, 55.5);
    setSource(cr, hex(0xd9b44a, 0.7));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Small suit ornaments at the ends of the rule.
    Suits::path(cr, Suit::Hearts, 22, 55.5, 7);
    // Suits::path only adds outlines, so both ornaments share one fill and come out gold instead
    // of in their suit inks.
    Suits::path(cr, Suit::Spades, w - 22, 55.5, 7);
    setSource(cr, kGold);
    cairo_fill(cr);
}

void WidgetArt::closeButton(Canvas& c, bool pressed) {
    cairo_t* cr = c.cr();
    const double s = c.width();
    const double m = s / 2;
    const double r = m - 3;
    cairo_arc(cr, m, m + 1.5, r + 1, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
    cairo_fill(cr);
    cairo_arc(cr, m, m, r, 0, 2 * M_PI);
    setVerticalGradient(cr, m - r, m + r, pressed ? hex(0xa52020) : hex(0xe8453a), pressed ? hex(0x5e0c0c) : hex(0x9c1414));
    cairo_fill_preserve(cr);
    setSource(cr, kGoldLight);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 4);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // For a 46-unit canvas r is 20 and k is 8.4, so each arm ends 11.9 from the centre, or 13.9
    // with its round cap, well inside the rim.
    const double k = r * 0.42;
    cairo_move_to(cr, m - k, m - k);
    cairo_line_to(cr, m + k, m + k);
    cairo_move_to(cr, m + k, m - k);
    cairo_line_to(cr, m - k, m + k);
    cairo_stroke(cr);
}

void WidgetArt::smallButton(Canvas& c) {
    const double w = c.width();
    const double h = c.height();
    buttonFace(c.cr(), 4, 3, w - 8, h - 9, 14, hex(0x4fb85e), hex(0x1d6e2d), kGoldLight, false);
}

void WidgetArt::smallButtonRed(Canvas& c) {
    const double w = c.width();
    const double h = c.height();
    // The same shape as the green one, so a popup's two choices differ by colour alone.
    buttonFace(c.cr(), 4, 3, w - 8, h - 9, 14, hex(0xd0493c), hex(0x7a1a12), kGoldLight, false);
}

void WidgetArt::chatBubble(Canvas& c) {
    cairo_t* cr = c.cr();
    const double w = c.width();
    const double h = c.height();
    // The bottom 12 units are set aside for the tail: with h at 72 the body ends at 60 and the tip
    // is at 71. The tail's x positions are fixed, so it stays near the left at any width.
    const double body = h - 12;
    softShadow(cr, 4, 4, w - 8, body - 4, 16, 3, 0.3);
    roundedRect(cr, 3, 2, w - 6, body - 2, 16);
    cairo_move_to(cr, 40, body - 1);
    cairo_line_to(cr, 34, h - 1);
    cairo_line_to(cr, 60, body - 1);
    cairo_close_path(cr);
    setVerticalGradient(cr, 0, h, hex(0xfffdf5), hex(0xf1e6c8));
    cairo_fill_preserve(cr);
    setSource(cr, hex(0xb08a3a));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void WidgetArt::textField(Canvas& c) {
    cairo_t* cr = c.cr();
    const double w = c.width();
    const double h = c.height();
    roundedRect(cr, 2, 2, w - 4, h - 4, 10);
    setVerticalGradient(cr, 0, h, hex(0x0c0806), hex(0x241812));
    cairo_fill_preserve(cr);
    setSource(cr, kGold);
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    // A shade that fades out over the top 35 percent makes the field look sunken, the reverse of
    // the shine on a button. The 4.5 inset keeps it off the gold border.
    roundedRect(cr, 4.5, 4.5, w - 9, h * 0.35, 8);
    setVerticalGradient(cr, 4, 4 + h * 0.35, hex(0x000000, 0.5), hex(0x000000, 0));
    cairo_fill(cr);
}

void WidgetArt::largeButton(Canvas& c) {
    const double w = c.width();
    const double h = c.height();
    // The whole image is the stretchable part, so the button is drawn edge to edge.
    buttonFace(c.cr(), 3, 2, w - 6, h - 7, 22, hex(0xb8322a), hex(0x6e1410), kGoldLight, false);
}

void WidgetArt::rateUsButton(Canvas& c) {
    cairo_t* cr = c.cr();
    const double w = c.width();
    const double h = c.height();
    buttonFace(cr, 4, 3, w - 8, h - 9, (h - 9) / 2, hex(0xffd25e), hex(0xe08a12), hex(0xfff3c4), false);
    setSource(cr, hex(0x5a2a00));
    drawText(cr, FontBook::getInst().rounded(), 19, "Rate Us", w / 2, h * 0.36);
    for (int i = 0; i < 5; ++i) {
        // The star centres run from w/2 - 30 to w/2 + 30. At a spacing of 15 and a radius of 6,
        // neighbours do not touch.
        const double cx = w / 2 + (i - 2) * 15;
        const double cy = h * 0.66;
        for (int k = 0; k < 10; ++k) {
            // Ten corners, 36 degrees apart, start at the top and alternate between radius 6 and
            // 2.6, which gives five points.
            const double a = -M_PI / 2 + k * M_PI / 5;
            const double rr = k % 2 == 0 ? 6 : 2.6;
            if (k == 0) {
                // Moving to the first corner starts a separate sub-path, so no line links one star
                // to the next and a single fill and stroke serve all five.
                cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
            } else {
                cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
            }
        }
        cairo_close_path(cr);
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    setSource(cr, hex(0x9a5a00));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
}

}  // namespace artgen
