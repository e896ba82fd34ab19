/*
 * Draws the pieces of a cribbage score board with cairo, each onto a canvas the caller supplies.
 * Felt and wood are computed per pixel from noise; the other shapes are built up from back to
 * front. Hole positions come from PeggingTrack, turned to y-down, so the bands, marks, sockets and
 * star on the board follow one track. Since those positions already lean, the body of the board is
 * leaned to match, and the holes are drawn without that transform.
 */
#include "BoardArt.h"

#include <cmath>
#include <vector>

#include "Fonts.h"
#include "PeggingTrack.h"

namespace artgen {

namespace {

constexpr double kBW = BoardArt::kBoardWidth;
constexpr double kBH = BoardArt::kBoardHeight;
// Rise per unit to the right. It has to agree with the lean of PeggingTrack's positions, or the
// wood and the holes drift apart.
constexpr double kSlant = 0.025;

// A hole's place in board image coordinates (y down).
Point holeInImage(int score, bool bottomTrack) {
    // PeggingTrack is asked for a board centred in its own image, with y up; the flip turns a y of
    // 100 into 44.
    const Point p = PeggingTrack::position(score, bottomTrack, kBW / 2, kBH / 2, kBW, kBH);
    return {p.x, kBH - p.y};
}

Rgba feltColour(double x, double y, double w, double h, double scale) {
    const double nx = (x - w / 2) / (w / 2);
    const double ny = (y - h / 2) / (h / 2);
    // The darkening is 0 in the centre and 0.55 at the middle of a side; a corner would reach 1.1
    // and is held at 1, the full edge colour.
    const double vignette = std::min(1.0, 0.55 * (nx * nx + ny * ny));
    const double mottle = fractalNoise(x / 90, y / 90, 11, 4) - 0.5;
    // Scaling the coordinates makes the fibre as fine as the output pixels, while the mottle keeps
    // its size in canvas units at any scale. Taking off 0.5 lets both lighten and darken.
    const double fibre = hashNoise(x * scale, y * scale, 5) - 0.5;
    const Rgba centre = hex(0x23804a);
    const Rgba edge = hex(0x0d3f22);
    Rgba c = mix(centre, edge, vignette);
    const double lift = mottle * 0.07 + fibre * 0.035;
    c.r += lift * 0.6;
    c.g += lift;
    c.b += lift * 0.6;
    return c;
}

Rgba woodColour(double x, double y, double scale) {
    // Dividing y by far less than x stretches the noise along the board, like grain. The rings
    // repeat about every 9 units of y (2 pi / 0.7), and warp bends them.
    const double warp = fractalNoise(x / 70, y / 9, 21, 4);
    const double rings = 0.5 + 0.5 * std::sin(y * 0.7 + warp * 10);
    const double figure = fractalNoise(x / 25, y / 3, 33, 3);
    const double grain = hashNoise(x * scale * 0.5, y * scale * 2, 7) - 0.5;
    const double v = 0.55 * rings + 0.45 * figure;
    Rgba c = mix(hex(0x7b4a22), hex(0xc58b4f), v);
    c.r += grain * 0.035;
    c.g += grain * 0.03;
    c.b += grain * 0.02;
    return c;
}

void applySlant(cairo_t* cr) {
    // The board leans with its holes: y rises by 0.025 for every unit to the right of the first hole.
    const double x0 = kBW / 2 - 0.4 * kBW;
    // y becomes y - 0.025 * (x - 43.2): nothing moves at the first hole, the right edge at 432
    // rises 9.72 and the left edge drops 1.08. The context stays leaned until the caller restores
    // it.
    cairo_matrix_t m;
    cairo_matrix_init(&m, 1, -kSlant, 0, 1, 0, kSlant * x0);
    cairo_transform(cr, &m);
}

void trackBand(cairo_t* cr, bool bottomTrack, Rgba colour) {
    for (int s = 0; s <= PeggingTrack::kHoles; ++s) {
        const Point p = holeInImage(s, bottomTrack);
        if (s == 0) {
            cairo_move_to(cr, p.x, p.y);
        } else {
            cairo_line_to(cr, p.x, p.y);
        }
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 8);
    setSource(cr, colour);
    // One stroke for the whole path, so a see-through colour does not darken where the segments
    // meet.
    cairo_stroke(cr);
}

// The dark disc is smaller and sits 0.3 higher than the light one, which leaves a brighter rim
// below. The path must be empty on entry, or the arc would be joined to it.
void socket(cairo_t* cr, Point p, double r) {
    cairo_arc(cr, p.x, p.y, r + 0.8, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 0.9, 0.75, 0.35);
    cairo_fill(cr);
    cairo_arc(cr, p.x, p.y - 0.3, r, 0, 2 * M_PI);
    setSource(cr, hex(0x24140a));
    cairo_fill(cr);
}

// Ten corners 36 degrees apart, starting straight up, switch between r and 0.45 r: 6.5 and about
// 2.9 for the board's star. It leaves the path for the caller to fill and stroke.
void star(cairo_t* cr, double cx, double cy, double r) {
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double rr = i % 2 == 0 ? r : r * 0.45;
        if (i == 0) {
            cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        } else {
            cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        }
    }
    cairo_close_path(cr);
}

}  // namespace

void BoardArt::tableBackground(Canvas& c) {
    const double w = c.width();
    const double h = c.height();
    const double s = c.scale();
    c.shadePixels([&](double x, double y) { return feltColour(x, y, w, h, s); });
}

void BoardArt::board(Canvas& c) {
    cairo_t* cr = c.cr();
    Canvas wood(static_cast<int>(kBW), static_cast<int>(kBH), c.scale());
    const double s = c.scale();
    wood.shadePixels([&](double x, double y) { return woodColour(x, y, s); });

    // The board outline, before the slant: its right end rises, so it sits a little low.
    const double top = 10.4;
    const double height = 132;
    cairo_save(cr);
    applySlant(cr);
    roundedRect(cr, 3, top + 2, kBW - 6, height - 1, 16);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    roundedRect(cr, 2, top, kBW - 4, height - 2, 16);
    wood.useAsSource(cr);
    // The outline is kept for the bevel, which runs from light at the top through clear to dark at
    // the bottom.
    cairo_fill_preserve(cr);
    cairo_pattern_t* bevel = cairo_pattern_create_linear(0, top, 0, top + height);
    cairo_pattern_add_color_stop_rgba(bevel, 0, 1, 0.92, 0.8, 0.55);
    cairo_pattern_add_color_stop_rgba(bevel, 0.5, 1, 0.92, 0.8, 0);
    cairo_pattern_add_color_stop_rgba(bevel, 1, 0.2, 0.1, 0.03, 0.6);
    cairo_set_source(cr, bevel);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_pattern_destroy(bevel);
    roundedRect(cr, 9, top + 7, kBW - 18, height - 16, 11);
    cairo_set_source_rgba(cr, 0.25, 0.12, 0.04, 0.45);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // Brass pins in the corners.
    const double pins[4][2] = {{14, top + 12}, {kBW - 14, top + 12}, {14, top + height - 15}, {kBW - 14, top + height - 15}};
    for (const auto& pin : pins) {
        cairo_pattern_t* brass = cairo_pattern_create_radial(pin[0] - 1, pin[1] - 1, 0.5, pin[0], pin[1], 3.2);
        cairo_pattern_add_color_stop_rgb(brass, 0, 1, 0.95, 0.7);
        cairo_pattern_add_color_stop_rgb(brass, 1, 0.6, 0.45, 0.15);
        cairo_arc(cr, pin[0], pin[1], 3.2, 0, 2 * M_PI);
        cairo_set_source(cr, brass);
        cairo_fill(cr);
        cairo_pattern_destroy(brass);
    }
    // Ends the lean. What follows takes its places from holeInImage, which lean already, and would
    // be tilted twice.
    cairo_restore(cr);

    // Inlaid bands in the peg colours carry each track's holes.
    trackBand(cr, false, hex(0x203c6e, 0.33));
    trackBand(cr, true, hex(0x7a1f1f, 0.33));

    // Marks between every fifth hole of the straight rows.
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 0.2, 0.1, 0.03, 0.7);
    const int rowStarts[3] = {1, 46, 86};
    for (int start : rowStarts) {
        // k runs 4, 9, up to 29, so in the first row the marks fall between holes 5 and 6, 10 and
        // 11, up to 30 and 31. Each is drawn across both tracks.
        for (int k = 4; k < 34; k += 5) {
            const Point a = holeInImage(start + k, false);
            const Point b = holeInImage(start + k + 1, false);
            const Point a2 = holeInImage(start + k, true);
            const Point b2 = holeInImage(start + k + 1, true);
            const double xm = (a.x + b.x) / 2;
            const double yTop = std::min((a.y + b.y) / 2, (a2.y + b2.y) / 2) - 5;
            const double yBottom = std::max((a.y + b.y) / 2, (a2.y + b2.y) / 2) + 5;
            cairo_move_to(cr, xm, yTop);
            cairo_line_to(cr, xm, yBottom);
        }
    }
    cairo_stroke(cr);

    for (int track = 0; track < 2; ++track) {
        for (int sc = 1; sc <= PeggingTrack::kHoles; ++sc) {
            socket(cr, holeInImage(sc, track == 1), 2.4);
        }
    }
    // The start holes (score 0) ringed in brass, and the game hole as a star past the last hole.
    for (int track = 0; track < 2; ++track) {
        const Point p = holeInImage(0, track == 1);
        cairo_arc(cr, p.x, p.y, 4.2, 0, 2 * M_PI);
        setSource(cr, hex(0xd9b44a));
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
        socket(cr, p, 2.4);
    }
    const Point endTop = holeInImage(120, false);
    const Point endBottom = holeInImage(120, true);
    const double step = 0.77 * kBW / 35;
    // step is one hole spacing, about 9.5. The star sits 1.3 of them, 12.4, past hole 120, and 0.3
    // higher to stay in line with the lean.
    star(cr, (endTop.x + endBottom.x) / 2 + step * 1.3, (endTop.y + endBottom.y) / 2 - step * 1.3 * kSlant, 6.5);
    setSource(cr, hex(0xe8c14e));
    cairo_fill_preserve(cr);
    setSource(cr, hex(0x6b4a10));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
}

void BoardArt::hole(Canvas& c) {
    cairo_t* cr = c.cr();
    const double r = c.width() / 2;
    cairo_arc(cr, r, r, r - 0.2, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 0.9, 0.75, 0.45);
    cairo_fill(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(r, r - 0.6, 0.3, r, r - 0.3, r - 1);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.05, 0.02, 0.01);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.22, 0.12, 0.06);
    cairo_arc(cr, r, r - 0.3, r - 1, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void BoardArt::peg(Canvas& c, bool bottomPlayer) {
    cairo_t* cr = c.cr();
    const double w = c.width();
    const double h = c.height();
    const Rgba base = bottomPlayer ? hex(0xd62828) : hex(0x2f6fdc);
    const double cx = w / 2;
    const double headR = w / 2 - 0.5;
    // A tapered shank below a round head; the tip sits in the hole.
    cairo_move_to(cr, cx - headR * 0.55, headR * 1.4);
    cairo_curve_to(cr, cx - headR * 0.45, h * 0.6, cx - 1.2, h * 0.85, cx - 0.8, h - 0.5);
    cairo_line_to(cr, cx + 0.8, h - 0.5);
    cairo_curve_to(cr, cx + 1.2, h * 0.85, cx + headR * 0.45, h * 0.6, cx + headR * 0.55, headR * 1.4);
    cairo_close_path(cr);
    // Dark at both sides and lightest at 0.4 of the width, which makes the flat shape look round.
    cairo_pattern_t* shank = cairo_pattern_create_linear(cx - headR, 0, cx + headR, 0);
    const Rgba hi = lighter(base, 0.35);
    const Rgba lo = darker(base, 0.45);
    cairo_pattern_add_color_stop_rgb(shank, 0, lo.r, lo.g, lo.b);
    cairo_pattern_add_color_stop_rgb(shank, 0.4, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(shank, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, shank);
    cairo_fill(cr);
    cairo_pattern_destroy(shank);
    cairo_pattern_t* head = cairo_pattern_create_radial(cx - headR * 0.35, headR * 0.6, 0.4, cx, headR, headR);
    cairo_pattern_add_color_stop_rgb(head, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(head, 0.35, base.r, base.g, base.b);
    cairo_pattern_add_color_stop_rgb(head, 1, lo.r, lo.g, lo.b);
    // Drawn after the shank, whose top edge at 1.4 headR it covers.
    cairo_arc(cr, cx, headR + 0.5, headR, 0, 2 * M_PI);
    cairo_set_source(cr, head);
    cairo_fill(cr);
    cairo_pattern_destroy(head);
}

void BoardArt::crib(Canvas& c) {
    cairo_t* cr = c.cr();
    const double w = c.width();
    const double h = c.height();
    softShadow(cr, 4, 5, w - 8, h - 8, 12, 3, 0.35);
    roundedRect(cr, 3, 3, w - 6, h - 6, 12);
    setVerticalGradient(cr, 0, h, hex(0x145a31), hex(0x0c3f21));
    cairo_fill_preserve(cr);
    setSource(cr, hex(0xd9b44a));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    roundedRect(cr, 8, 8, w - 16, h - 16, 8);
    const double dash[2] = {4, 3};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 1);
    setSource(cr, hex(0xd9b44a, 0.8));
    cairo_stroke(cr);
    // Back to solid lines, since the dash pattern would stay on the context for later strokes.
    cairo_set_dash(cr, nullptr, 0, 0);
    for (int turn = 0; turn < 2; ++turn) {
        cairo_save(cr);
        if (turn == 1) {
            // Moving to the far corner and turning half round maps (x, y) to (w - x, h - y), so
            // the second word stands at h - 18, upside down, readable from the other side.
            cairo_translate(cr, w, h);
            cairo_rotate(cr, M_PI);
        }
        setSource(cr, hex(0xf3dc8c));
        drawText(cr, FontBook::getInst().rounded(), 15, "CRIB", w / 2, 18);
        cairo_restore(cr);
    }
}

void BoardArt::countBackground(Canvas& c) {
    cairo_t* cr = c.cr();
    const double w = c.width();
    const double h = c.height();
    softShadow(cr, 4, 5, w - 8, h - 8, 14, 3, 0.4);
    roundedRect(cr, 3, 3, w - 6, h - 6, 14);
    setVerticalGradient(cr, 0, h, hex(0x3a2616), hex(0x1e120a));
    cairo_fill_preserve(cr);
    setSource(cr, hex(0xd9b44a));
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    roundedRect(cr, 7, 7, w - 14, h - 14, 10);
    cairo_set_source_rgba(cr, 1, 0.85, 0.5, 0.25);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    setSource(cr, hex(0xd9b44a));
    // The small caption stays near the top edge and leaves the middle of the plaque free.
    drawText(cr, FontBook::getInst().sansBold(), 8.5, "COUNT", w / 2, 12.5);
}

}  // namespace artgen
