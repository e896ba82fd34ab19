/*
 * Paints the desktop icon from back to front: felt, two tilted cards, then the board strip with
 * its pegs. write turns the wanted pixels into a canvas scale, 256 pixels giving 2, and icon hands
 * that scale on, so cards and pegs are drawn on canvases of their own at their final resolution
 * before place sets them in.
 */
#include "IconArt.h"

#include <cmath>

#include "BoardArt.h"
#include "CardArt.h"

namespace artgen {

namespace {

constexpr double kS = IconArt::kSize;
constexpr double kRadius = 24;

// A piece of art drawn on its own canvas at the icon's resolution, then placed with its top-left
// corner at (x, y), turned by `degrees` about that corner and shrunk by `zoom`.
void place(cairo_t* cr, const Canvas& art, double x, double y, double degrees, double zoom) {
    // The art meets these steps in reverse: it is shrunk, turned about its corner and only then
    // moved, so (x, y) stays the place of that corner.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, degrees * M_PI / 180);
    cairo_scale(cr, zoom, zoom);
    art.useAsSource(cr);
    cairo_paint(cr);
    cairo_restore(cr);
}

void card(cairo_t* cr, double scale, Suit suit, int rank, double x, double y, double degrees) {
    // Used both for the resolution of the card's canvas and for placing it, and the two must
    // agree. At icon scale 2 the face gets 0.84 pixels per card unit.
    constexpr double zoom = 0.42;
    // Drawn at the size it is shown, so the icon stays sharp at every size.
    Canvas face(CardArt::kWidth, CardArt::kHeight, scale * zoom);
    CardArt::face(face, suit, rank);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, degrees * M_PI / 180);
    // The shadow is shifted after the turn, so it leans with its card.
    roundedRect(cr, 1.5, 2.5, CardArt::kWidth * zoom, CardArt::kHeight * zoom, 5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    cairo_restore(cr);
    place(cr, face, x, y, degrees, zoom);
}

void boardStrip(cairo_t* cr, double scale) {
    const double top = 92;
    const double height = 24;
    cairo_save(cr);
    roundedRect(cr, 10, top, kS - 20, height, 7);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    // The wood is wider than the shadow and 1.5 units higher, so the shadow shows only below it.
    roundedRect(cr, 9, top - 1.5, kS - 18, height, 7);
    cairo_pattern_t* wood = cairo_pattern_create_linear(0, top, 0, top + height);
    cairo_pattern_add_color_stop_rgb(wood, 0, 0.85, 0.6, 0.34);
    cairo_pattern_add_color_stop_rgb(wood, 1, 0.5, 0.3, 0.13);
    cairo_set_source(cr, wood);
    cairo_fill(cr);
    cairo_pattern_destroy(wood);
    // Two tracks of holes, one peg standing in each.
    for (int track = 0; track < 2; ++track) {
        const double y = top + 6 + track * 10;
        for (int i = 0; i < 10; ++i) {
            cairo_arc(cr, 18 + i * 10.2, y, 1.8, 0, 2 * M_PI);
            setSource(cr, hex(0x24140a));
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
    Canvas red(10, 26, scale * 0.8);
    BoardArt::peg(red, true);
    // Index 6 puts the hole at x 79.2. Taking off 4, half the shown width of 10 * 0.8, centres the
    // peg; its shown height is 20.8, so lifting it by 19 leaves its canvas ending 1.8 below the
    // hole's centre, at the rim.
    place(cr, red, 18 + 6 * 10.2 - 4, top + 6 - 19, 0, 0.8);
    Canvas blue(10, 26, scale * 0.8);
    BoardArt::peg(blue, false);
    place(cr, blue, 18 + 3 * 10.2 - 4, top + 16 - 19, 0, 0.8);
}

}  // namespace

void IconArt::icon(Canvas& c) {
    cairo_t* cr = c.cr();
    roundedRect(cr, 2, 2, kS - 4, kS - 4, kRadius);
    cairo_pattern_t* felt = cairo_pattern_create_radial(kS / 2, kS * 0.4, 8, kS / 2, kS / 2, kS * 0.75);
    cairo_pattern_add_color_stop_rgb(felt, 0, 0.16, 0.56, 0.31);
    cairo_pattern_add_color_stop_rgb(felt, 1, 0.04, 0.22, 0.12);
    cairo_set_source(cr, felt);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(felt);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);

    card(cr, c.scale(), Suit::Hearts, 5, 22, 24, -14);
    card(cr, c.scale(), Suit::Clubs, 11, 56, 10, 10);
    boardStrip(cr, c.scale());
}

bool IconArt::write(const std::string& path, int pixels) {
    // Without the cast the division would be between integers, and 48 pixels would give 0 in place
    // of 0.375.
    Canvas canvas(kSize, kSize, static_cast<double>(pixels) / kSize);
    icon(canvas);
    return canvas.savePng(path);
}

}  // namespace artgen
