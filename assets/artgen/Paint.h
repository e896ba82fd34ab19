#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace artgen {

struct Rgba {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;
};

// Small drawing helpers shared by every piece of art.
Rgba hex(uint32_t rgb, double alpha = 1.0);
Rgba mix(Rgba a, Rgba b, double t);
Rgba lighter(Rgba c, double amount);
Rgba darker(Rgba c, double amount);
void setSource(cairo_t* cr, Rgba c);

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
// A vertical gradient from `top` (at y0) to `bottom` (at y1), set as the source.
void setVerticalGradient(cairo_t* cr, double y0, double y1, Rgba top, Rgba bottom);
// A soft drop shadow of a rounded rectangle, drawn as a few widening translucent outlines.
void softShadow(cairo_t* cr, double x, double y, double w, double h, double radius, double spread, double alpha);

enum class Align { Centre, Left, Right };
// Draws `text` with its ink box centred vertically on cy and aligned on cx as asked.
void drawText(cairo_t* cr, cairo_font_face_t* face, double size, const std::string& text, double cx, double cy,
              Align align = Align::Centre);
// Adds the outline of `text` to the path instead of filling it.
void textPath(cairo_t* cr, cairo_font_face_t* face, double size, const std::string& text, double cx, double cy);

// Smooth deterministic noise in [0, 1]; `seed` picks an independent field.
double valueNoise(double x, double y, uint32_t seed);
// Several octaves of value noise, in [0, 1].
double fractalNoise(double x, double y, uint32_t seed, int octaves);
// A hash in [0, 1] of the whole-number cell holding (x, y), for grain.
double hashNoise(double x, double y, uint32_t seed);

}  // namespace artgen
