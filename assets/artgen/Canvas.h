#pragma once

#include <cairo.h>

#include <functional>
#include <string>

#include "Paint.h"

namespace artgen {

// One image being drawn: an ARGB surface and its cairo context. Drawing code works in the units of
// the normal-resolution image; the context is pre-scaled by `scale` (2 for the high-resolution twin).
class Canvas {
public:
    Canvas(int width, int height, double scale);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return m_cr; }
    cairo_surface_t* surface() const { return m_surface; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    double scale() const { return m_scale; }

    // Replaces every pixel with the colour the function gives for the pixel's centre (in units).
    void shadePixels(const std::function<Rgba(double x, double y)>& shade);

    // Makes this image the source of `cr`, whose units are this image's units.
    void useAsSource(cairo_t* cr) const;

    bool savePng(const std::string& path) const;
    bool saveJpeg(const std::string& path, int quality) const;

private:
    double m_width;
    double m_height;
    double m_scale;
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

}  // namespace artgen
