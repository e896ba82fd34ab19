/*
 * Owns one cairo image and its context, fills it with drawing, and writes it out as PNG or JPEG.
 * Callers either issue cairo calls through the context or compute pixels directly, and both routes
 * end in the same surface memory. Direct access to that memory therefore follows a flush, and
 * direct writes are followed by a mark-dirty call so that cairo notices them.
 */
#include "Canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace artgen {

Canvas::Canvas(int width, int height, double scale)
    : m_width(width), m_height(height), m_scale(scale),
      m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::lround(width * scale)),
                                           static_cast<int>(std::lround(height * scale)))),
      m_cr(cairo_create(m_surface)) {
    cairo_scale(m_cr, scale, scale);
}

Canvas::~Canvas() {
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

void Canvas::shadePixels(const std::function<Rgba(double, double)>& shade) {
    cairo_surface_flush(m_surface);
    unsigned char* data = cairo_image_surface_get_data(m_surface);
    const int w = cairo_image_surface_get_width(m_surface);
    const int h = cairo_image_surface_get_height(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    // Adding 0.5 before the truncating cast rounds to the nearest step: 0.5 gives 127.5 + 0.5 =
    // 128.
    auto byte = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
    for (int py = 0; py < h; ++py) {
        auto* row = reinterpret_cast<uint32_t*>(data + py * stride);
        for (int px = 0; px < w; ++px) {
            const Rgba c = shade((px + 0.5) / m_scale, (py + 0.5) / m_scale);
            const double a = std::clamp(c.a, 0.0, 1.0);
            // ARGB32 holds colour already multiplied by alpha, with alpha in the top byte, so pure
            // red at alpha 0.5 is stored as 0x80800000.
            row[px] = (byte(a) << 24) | (byte(c.r * a) << 16) | (byte(c.g * a) << 8) | byte(c.b * a);
        }
    }
    cairo_surface_mark_dirty(m_surface);
}

void Canvas::useAsSource(cairo_t* cr) const {
    cairo_pattern_t* p = cairo_pattern_create_for_surface(m_surface);
    cairo_matrix_t m;
    // A pattern matrix maps user units to image pixels, not the other way round: at scale 2 the
    // point (10, 10) reads pixel (20, 20).
    cairo_matrix_init_scale(&m, m_scale, m_scale);
    cairo_pattern_set_matrix(p, &m);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so this drops just the local one.
    cairo_pattern_destroy(p);
}

bool Canvas::savePng(const std::string& path) const {
    cairo_surface_flush(m_surface);
    return cairo_surface_write_to_png(m_surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool Canvas::saveJpeg(const std::string& path, int quality) const {
    cairo_surface_flush(m_surface);
    // A JPEG has no alpha: the image is expected to be opaque, so premultiplied equals straight colour.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        cairo_image_surface_get_data(m_surface), cairo_image_surface_get_width(m_surface),
        cairo_image_surface_get_height(m_surface), 32, cairo_image_surface_get_stride(m_surface),
        SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr) {
        return false;
    }
    const bool ok = IMG_SaveJPG(s, path.c_str(), quality) == 0;
    // The SDL surface only borrows cairo's pixels, so freeing it leaves the canvas intact.
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace artgen
