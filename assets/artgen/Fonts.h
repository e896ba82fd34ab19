#pragma once

#include <cairo.h>

#include <memory>
#include <string>

namespace artgen {

// The typefaces the art is lettered in, loaded straight from font files so the output does not
// depend on the machine's font configuration.
class FontBook {
public:
    static FontBook& getInst();

    // Loads the four faces; false (and a message on stderr) when a file cannot be read.
    bool load(const std::string& serifBold, const std::string& sans, const std::string& sansBold,
              const std::string& rounded);

    cairo_font_face_t* serifBold() const;
    cairo_font_face_t* sans() const;
    cairo_font_face_t* sansBold() const;
    cairo_font_face_t* rounded() const;

    FontBook(const FontBook&) = delete;
    FontBook& operator=(const FontBook&) = delete;

private:
    FontBook();
    ~FontBook();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace artgen
