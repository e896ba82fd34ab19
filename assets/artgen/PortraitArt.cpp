/*
 * Paints a portrait: a rounded backdrop with one of seven animal faces or a plain head and
 * shoulders, chosen by id. portrait clips to the backdrop, fills it with a gradient, calls the one
 * matching face function, then drops the clip and strokes a white frame. The face functions use
 * fixed coordinates around the centre line x = 50 and layer shapes from back to front, so the
 * order of their calls decides what hides what. Helpers that paint also use up the path, so each
 * shape must be coloured before an unrelated one is begun.
 */
#include "PortraitArt.h"

#include <cmath>

namespace artgen {

namespace {

const Rgba kInk = hex(0x2a1c14);

// Adds an ellipse to the path without painting it. A unit circle is scaled to the two radii, and
// the scale is undone before the caller strokes, so outlines keep an even width. Both radii must
// be non-zero, because cairo cannot work with a scale of zero.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void fill(cairo_t* cr, Rgba c) {
    setSource(cr, c);
    cairo_fill(cr);
}

void fillOutlined(cairo_t* cr, Rgba c) {
    setSource(cr, c);
    cairo_fill_preserve(cr);
    // The ink is partly transparent, so the inner half of the line takes a tint from the fill
    // under it and the outlines look softer than solid ink.
    setSource(cr, {kInk.r, kInk.g, kInk.b, 0.55});
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

void eye(cairo_t* cr, double cx, double cy, double r, Rgba iris = kInk) {
    ellipse(cr, cx, cy, r, r * 1.1);
    fill(cr, iris);
    // A separate pupil is added only to a light iris. kInk sums to about 0.35 and stays one dark
    // dot, while the cat's green sums to about 1.5 and gets a pupil.
    if (iris.r + iris.g + iris.b > 0.5) {
        ellipse(cr, cx, cy, r * 0.5, r * 0.6);
        fill(cr, kInk);
    }
    // The highlight sits up and to the left in both eyes, as if from one light, and goes on last
    // so that nothing covers it.
    ellipse(cr, cx - r * 0.35, cy - r * 0.4, r * 0.32, r * 0.32);
    fill(cr, hex(0xffffff));
}

// Draws two small arcs side by side, each of radius r / 2, whose inner ends nearly meet at cx,
// giving the double curve under an animal's nose. With y pointing down, these angles trace the
// lower side of each circle.
void smile(cairo_t* cr, double cx, double cy, double r) {
    // The round cap and the line width remain set after the call, so a later stroke in the same
    // face must set its own width if it wants another.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 1.8);
    setSource(cr, kInk);
    cairo_arc(cr, cx - r / 2, cy, r / 2, 0.1 * M_PI, 0.9 * M_PI);
    cairo_stroke(cr);
    cairo_arc(cr, cx + r / 2, cy, r / 2, 0.1 * M_PI, 0.9 * M_PI);
    cairo_stroke(cr);
}

// Blushes centred dx to either side of cx. At 0.45 alpha the fur shows through, so they are
// painted after the head.
void cheeks(cairo_t* cr, double cx, double cy, double dx) {
    ellipse(cr, cx - dx, cy, 5, 3.2);
    fill(cr, hex(0xff7f8f, 0.45));
    ellipse(cr, cx + dx, cy, 5, 3.2);
    fill(cr, hex(0xff7f8f, 0.45));
}

void placeholder(cairo_t* cr) {
    ellipse(cr, 50, 40, 17, 18);
    fill(cr, hex(0xe9edf2));
    cairo_move_to(cr, 16, 100);
    cairo_curve_to(cr, 16, 72, 32, 62, 50, 62);
    cairo_curve_to(cr, 68, 62, 84, 72, 84, 100);
    cairo_close_path(cr);
    fill(cr, hex(0xe9edf2));
}

void fox(cairo_t* cr) {
    const Rgba orange = hex(0xf07a22);
    // side is -1 and then 1, which mirrors the shapes about x = 50: the ear tips land at 20 and
    // 80. The other faces use the same loop for their pairs.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 50 + side * 12, 36);
        cairo_line_to(cr, 50 + side * 30, 12);
        cairo_line_to(cr, 50 + side * 34, 44);
        cairo_close_path(cr);
        fillOutlined(cr, orange);
        cairo_move_to(cr, 50 + side * 18, 36);
        cairo_line_to(cr, 50 + side * 29, 19);
        cairo_line_to(cr, 50 + side * 31, 40);
        cairo_close_path(cr);
        fill(cr, hex(0x4a2a1a));
    }
    // The head is painted over the ears and hides their inner base corners, so they seem to grow
    // from behind it.
    cairo_move_to(cr, 50, 88);
    cairo_curve_to(cr, 30, 84, 14, 66, 16, 50);
    cairo_curve_to(cr, 18, 34, 34, 28, 50, 28);
    cairo_curve_to(cr, 66, 28, 82, 34, 84, 50);
    cairo_curve_to(cr, 86, 66, 70, 84, 50, 88);
    cairo_close_path(cr);
    fillOutlined(cr, orange);
    // The pale mask shares the chin point (50, 88) with the head and rises to y 58 at the sides,
    // but only to 72 in the middle, which leaves the orange running down to the nose at 74. It has
    // no outline, so it reads as a marking.
    cairo_move_to(cr, 50, 88);
    cairo_curve_to(cr, 36, 84, 22, 70, 20, 58);
    cairo_curve_to(cr, 32, 58, 44, 64, 50, 72);
    cairo_curve_to(cr, 56, 64, 68, 58, 80, 58);
    cairo_curve_to(cr, 78, 70, 64, 84, 50, 88);
    cairo_close_path(cr);
    fill(cr, hex(0xfff6ea));
    eye(cr, 38, 52, 4.5);
    eye(cr, 62, 52, 4.5);
    ellipse(cr, 50, 74, 5, 3.6);
    fill(cr, kInk);
    cheeks(cr, 50, 63, 20);
}

void bear(cairo_t* cr) {
    const Rgba brown = hex(0x9a6235);
    for (int side = -1; side <= 1; side += 2) {
        ellipse(cr, 50 + side * 27, 27, 11, 11);
        fillOutlined(cr, brown);
        ellipse(cr, 50 + side * 27, 27, 6, 6);
        fill(cr, hex(0xd9a877));
    }
    ellipse(cr, 50, 56, 33, 31);
    fillOutlined(cr, brown);
    // The muzzle spans y 56 to 80 and has to come before the nose and smile, which both lie within
    // it.
    ellipse(cr, 50, 68, 15, 12);
    fill(cr, hex(0xe6c097));
    eye(cr, 38, 50, 4);
    eye(cr, 62, 50, 4);
    ellipse(cr, 50, 63, 6, 4.2);
    fill(cr, kInk);
    smile(cr, 50, 68, 8);
    cheeks(cr, 50, 62, 22);
}

void cat(cairo_t* cr) {
    const Rgba grey = hex(0x9aa3ad);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 50 + side * 10, 32);
        cairo_line_to(cr, 50 + side * 28, 12);
        cairo_line_to(cr, 50 + side * 32, 42);
        cairo_close_path(cr);
        fillOutlined(cr, grey);
        cairo_move_to(cr, 50 + side * 15, 32);
        cairo_line_to(cr, 50 + side * 26, 19);
        cairo_line_to(cr, 50 + side * 28, 38);
        cairo_close_path(cr);
        fill(cr, hex(0xf6a9b8));
    }
    ellipse(cr, 50, 56, 32, 28);
    fillOutlined(cr, grey);
    // Tabby stripes on the brow.
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setSource(cr, hex(0x6b7480));
    for (int i = -1; i <= 1; ++i) {
        // The stripes lean together towards the nose: the outer two go from x 43 and 57 at the top
        // to 44 and 56. All three gather in one path and share a single stroke.
        cairo_move_to(cr, 50 + i * 7, 30);
        cairo_line_to(cr, 50 + i * 6, 38);
    }
    cairo_stroke(cr);
    eye(cr, 38, 53, 5, hex(0x7bc043));
    eye(cr, 62, 53, 5, hex(0x7bc043));
    cairo_move_to(cr, 46, 62);
    cairo_line_to(cr, 54, 62);
    cairo_line_to(cr, 50, 66);
    cairo_close_path(cr);
    fill(cr, hex(0xf47f96));
    smile(cr, 50, 67, 7);
    // The width is set again because smile left it at 1.8, too heavy for whiskers.
    cairo_set_line_width(cr, 1);
    setSource(cr, hex(0x2a1c14, 0.7));
    for (int side = -1; side <= 1; side += 2) {
        for (int k = -1; k <= 1; ++k) {
            // The three whiskers on each side start 3 units apart and end 6 apart, so they fan
            // out: the starts are at y 63, 66 and 69, the ends at 57, 63 and 69.
            cairo_move_to(cr, 50 + side * 12, 66 + k * 3);
            cairo_line_to(cr, 50 + side * 30, 63 + k * 6);
        }
    }
    cairo_stroke(cr);
}

void owl(cairo_t* cr) {
    const Rgba brown = hex(0x8b5a3c);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 50 + side * 16, 28);
        cairo_line_to(cr, 50 + side * 30, 12);
        cairo_line_to(cr, 50 + side * 32, 34);
        cairo_close_path(cr);
        fillOutlined(cr, brown);
    }
    ellipse(cr, 50, 58, 33, 34);
    fillOutlined(cr, brown);
    ellipse(cr, 50, 72, 20, 18);
    fill(cr, hex(0xd9b38c));
    for (int side = -1; side <= 1; side += 2) {
        // The eye is built in rings: a cream disc of radius 12, an amber one of 8.5, then a dark
        // eye of 5. The amber ring acts as the iris, so eye is called with its default ink.
        ellipse(cr, 50 + side * 14, 48, 12, 12);
        fill(cr, hex(0xfff6e0));
        ellipse(cr, 50 + side * 14, 48, 8.5, 8.5);
        fill(cr, hex(0xf6b21b));
        eye(cr, 50 + side * 14, 48, 5);
    }
    cairo_move_to(cr, 45, 58);
    cairo_line_to(cr, 55, 58);
    cairo_line_to(cr, 50, 67);
    cairo_close_path(cr);
    fill(cr, hex(0xf09a1a));
    setSource(cr, hex(0x8b5a3c, 0.6));
    cairo_set_line_width(cr, 1.4);
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, 42 + i * 8, 76, 3.5, 0.15 * M_PI, 0.85 * M_PI);
        // Each feather mark is stroked on its own. Were the arcs gathered in one path, cairo would
        // join the end of one to the start of the next with a line.
        cairo_stroke(cr);
    }
}

void frog(cairo_t* cr) {
    const Rgba green = hex(0x5cb85c);
    for (int side = -1; side <= 1; side += 2) {
        ellipse(cr, 50 + side * 18, 34, 13, 13);
        fillOutlined(cr, green);
    }
    ellipse(cr, 50, 60, 36, 26);
    fillOutlined(cr, green);
    // The green bumps were painted before the head so that they merge with it, but the whites must
    // come after. They reach down to y 43, and the head, whose edge is near 37.5 there, would cut
    // them off.
    for (int side = -1; side <= 1; side += 2) {
        ellipse(cr, 50 + side * 18, 34, 9, 9);
        fill(cr, hex(0xffffff));
        eye(cr, 50 + side * 18, 35, 5);
    }
    // The lighter lower face spans y 56 to 80, so the wide mouth, which dips from 62 to 69.5, is
    // drawn on top of it.
    ellipse(cr, 50, 68, 28, 12);
    fill(cr, hex(0xa5dc8a));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 2.2);
    setSource(cr, kInk);
    cairo_move_to(cr, 30, 62);
    cairo_curve_to(cr, 40, 72, 60, 72, 70, 62);
    cairo_stroke(cr);
    cheeks(cr, 50, 58, 27);
    ellipse(cr, 46, 53, 1.3, 1);
    fill(cr, kInk);
    ellipse(cr, 54, 53, 1.3, 1);
    fill(cr, kInk);
}

void panda(cairo_t* cr) {
    for (int side = -1; side <= 1; side += 2) {
        ellipse(cr, 50 + side * 26, 28, 11, 11);
        fill(cr, hex(0x222222));
    }
    ellipse(cr, 50, 56, 33, 30);
    fillOutlined(cr, hex(0xfbfbfb));
    for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        cairo_translate(cr, 50 + side * 13, 52);
        // About 29 degrees, mirrored by side; the tops of the two patches lean away from each
        // other.
        cairo_rotate(cr, side * 0.5);
        ellipse(cr, 0, 0, 8, 11);
        // The turn ends before the fill, yet the patch stays tilted, because cairo transforms
        // points as they are added to the path.
        cairo_restore(cr);
        fill(cr, hex(0x222222));
        // White and pupil are drawn here rather than by eye, and sit one unit nearer the nose than
        // the patch, so more of the dark fur shows on the outer side.
        ellipse(cr, 50 + side * 12, 51, 3.4, 3.6);
        fill(cr, hex(0xffffff));
        ellipse(cr, 50 + side * 12, 51.5, 2, 2.2);
        fill(cr, kInk);
    }
    ellipse(cr, 50, 65, 5.5, 3.8);
    fill(cr, hex(0x222222));
    smile(cr, 50, 70, 7);
    cheeks(cr, 50, 66, 22);
}

void rabbit(cairo_t* cr) {
    const Rgba fur = hex(0xf1ece6);
    for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        cairo_translate(cr, 50 + side * 13, 22);
        // About 10 degrees outwards. The pink inner ear repeats the same turn one unit lower, so
        // it stays in line with the outer ear.
        cairo_rotate(cr, side * 0.18);
        ellipse(cr, 0, 0, 8, 20);
        cairo_restore(cr);
        fillOutlined(cr, fur);
        cairo_save(cr);
        cairo_translate(cr, 50 + side * 13, 23);
        cairo_rotate(cr, side * 0.18);
        ellipse(cr, 0, 0, 4, 14);
        cairo_restore(cr);
        fill(cr, hex(0xf6b3c2));
    }
    ellipse(cr, 50, 62, 30, 27);
    fillOutlined(cr, fur);
    eye(cr, 39, 57, 4.2);
    eye(cr, 61, 57, 4.2);
    cairo_move_to(cr, 46, 66);
    cairo_line_to(cr, 54, 66);
    cairo_line_to(cr, 50, 70);
    cairo_close_path(cr);
    fill(cr, hex(0xf47f96));
    // The teeth are drawn before the smile, whose arcs dip to y 74.5, so the mouth line crosses
    // their top edge at 74 and they seem to hang from it.
    cairo_rectangle(cr, 46.5, 74, 7, 7);
    fillOutlined(cr, hex(0xffffff));
    smile(cr, 50, 71, 7);
    cheeks(cr, 50, 68, 20);
}

// One colour per id, in the order of the switch in portrait. If kCount grew without new entries
// here, the added ones would be 0, which is black.
const uint32_t kBackdrops[PortraitArt::kCount] = {0x8a94a3, 0x7cc6e8, 0x9ed39a, 0xf7c97e,
                                                  0x8ec5d6, 0xf2a7b5, 0xb9a7e0, 0x8fd3c7};

}  // namespace

// id must be from 0 to kCount - 1, because it indexes the colour table directly before the switch
// is reached.
void PortraitArt::portrait(Canvas& c, int id) {
    cairo_t* cr = c.cr();
    const double s = kSize;
    roundedRect(cr, 1, 1, s - 2, s - 2, 14);
    cairo_save(cr);
    // Keeps the rounded rectangle as the path, so the gradient fill below uses the same outline
    // that now clips the face.
    cairo_clip_preserve(cr);
    const Rgba back = hex(kBackdrops[id]);
    // The inner circle sits higher than the outer one, at 0.4 of the height against 0.5, so the
    // light spot falls above the middle, behind the head.
    cairo_pattern_t* p = cairo_pattern_create_radial(s / 2, s * 0.4, 5, s / 2, s / 2, s * 0.75);
    const Rgba light = lighter(back, 0.35);
    const Rgba dark = darker(back, 0.2);
    cairo_pattern_add_color_stop_rgb(p, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(p, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    switch (id) {
        case 0: placeholder(cr); break;
        case 1: fox(cr); break;
        case 2: bear(cr); break;
        case 3: cat(cr); break;
        case 4: owl(cr); break;
        case 5: frog(cr); break;
        case 6: panda(cr); break;
        default: rabbit(cr); break;
    }
    // Drops the clip, and with it the line caps and widths the face left behind, so that the frame
    // is not cut. At inset 2 and width 3 the frame covers 0.5 to 3.5 units from the edge, which
    // hides the backdrop's own rim at 1.
    cairo_restore(cr);
    roundedRect(cr, 2, 2, s - 4, s - 4, 13);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

}  // namespace artgen
