/*
 * Colour arithmetic, cairo shapes, text placing and repeatable noise for the art. Colour channels
 * run from 0 to 1. Both text functions go through placeText, which sets the font and the start
 * point, and the noise functions all rest on lattice, a pure integer hash, so the same coordinates
 * and seed give the same value on every run.
 */
#include "Paint.h"

#include <algorithm>
#include <cmath>

namespace artgen {

// Reads red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7: 0xe8b83a has red 232 /
// 255, about 0.91.
Rgba hex(uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

// t is not clamped: 0 gives a, 1 gives b, and values outside that range overshoot.
Rgba mix(Rgba a, Rgba b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The white it mixes towards carries the alpha of c, so only the colour changes.
Rgba lighter(Rgba c, double amount) { return mix(c, {1, 1, 1, c.a}, amount); }

Rgba darker(Rgba c, double amount) { return mix(c, {0, 0, 0, c.a}, amount); }

void setSource(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // Caps the radius at half the shorter side, so height 10 with radius 7 gives 5 and fully round
    // ends.
    const double r = std::min({radius, w / 2, h / 2});
    // Stops cairo from drawing a line from an earlier point to the first arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void setVerticalGradient(cairo_t* cr, double y0, double y1, Rgba top, Rgba bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void softShadow(cairo_t* cr, double x, double y, double w, double h, double radius, double spread, double alpha) {
    const int steps = 8;
    // Goes from the widest outline to the narrowest, so the layers pile up inwards. Under the
    // rectangle all eight overlap, giving slightly less than alpha: 0.4 comes to about 0.34.
    for (int i = steps; i >= 1; --i) {
        const double grow = spread * i / steps;
        roundedRect(cr, x - grow, y - grow, w + 2 * grow, h + 2 * grow, radius + grow);
        cairo_set_source_rgba(cr, 0, 0, 0, alpha / steps);
        cairo_fill(cr);
    }
}

static void placeText(cairo_t* cr, cairo_font_face_t* face, double size, const std::string& text, double cx,
                      double cy, Align align) {
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // Takes off the bearing so that the ink, not the pen origin, is centred: bearing 2, width 20
    // and cx 50 give x 38 and ink from 40 to 60.
    double x = cx - ext.x_bearing - ext.width / 2;
    if (align == Align::Left) {
        x = cx - ext.x_bearing;
    } else if (align == Align::Right) {
        x = cx - ext.x_bearing - ext.width;
    }
    cairo_move_to(cr, x, cy - ext.y_bearing - ext.height / 2);
}

void drawText(cairo_t* cr, cairo_font_face_t* face, double size, const std::string& text, double cx, double cy,
              Align align) {
    placeText(cr, face, size, text, cx, cy, align);
    cairo_show_text(cr, text.c_str());
}

void textPath(cairo_t* cr, cairo_font_face_t* face, double size, const std::string& text, double cx, double cy) {
    placeText(cr, face, size, text, cx, cy, Align::Centre);
    cairo_text_path(cr, text.c_str());
}

static double lattice(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so negative or large cell numbers hash without
    // overflow trouble.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffffff) / static_cast<double>(0xffffff);
}

double valueNoise(double x, double y, uint32_t seed) {
    // floor, unlike a plain cast, rounds down below zero: -0.5 falls in cell -1 with fraction 0.5.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    // This curve is flat at 0 and 1, so neighbouring cells join without visible creases.
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double tx = smooth(x - fx);
    const double ty = smooth(y - fy);
    const double a = lattice(ix, iy, seed) + (lattice(ix + 1, iy, seed) - lattice(ix, iy, seed)) * tx;
    const double b = lattice(ix, iy + 1, seed) + (lattice(ix + 1, iy + 1, seed) - lattice(ix, iy + 1, seed)) * tx;
    return a + (b - a) * ty;
}

double fractalNoise(double x, double y, uint32_t seed, int octaves) {
    double sum = 0;
    double amp = 1;
    double total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += valueNoise(x, y, seed + static_cast<uint32_t>(i) * 17u) * amp;
        total += amp;
        amp *= 0.5;
        x *= 2;
        y *= 2;
    }
    // Dividing by the summed weights, 1.75 for three octaves, keeps the result in range. octaves
    // must be at least 1, or this is 0 / 0.
    return sum / total;
}

double hashNoise(double x, double y, uint32_t seed) {
    return lattice(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), seed);
}

}  // namespace artgen
