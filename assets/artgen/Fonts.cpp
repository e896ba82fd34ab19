#include "Fonts.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdio>

namespace artgen {

namespace {

// A FreeType face and the cairo face made from it; cairo keeps the FreeType face while it needs it.
class Face {
public:
    Face() = default;
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    ~Face() {
        if (m_cairo != nullptr) {
            cairo_font_face_destroy(m_cairo);
        }
    }

    bool open(FT_Library lib, const std::string& path) {
        FT_Face face = nullptr;
        if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
            return false;
        }
        m_cairo = cairo_ft_font_face_create_for_ft_face(face, 0);
        static const cairo_user_data_key_t key{};
        // Hand the FreeType face to cairo, which frees it with its own face.
        cairo_font_face_set_user_data(m_cairo, &key, face,
                                      [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); });
        return true;
    }

    cairo_font_face_t* get() const { return m_cairo; }

private:
    cairo_font_face_t* m_cairo = nullptr;
};

}  // namespace

struct FontBook::Impl {
    FT_Library lib = nullptr;
    std::array<Face, 4> faces;
};

FontBook::FontBook() : m_impl(std::make_unique<Impl>()) { FT_Init_FreeType(&m_impl->lib); }

FontBook::~FontBook() {
    // Faces first: cairo may still release FreeType faces that belong to the library.
    FT_Library lib = m_impl->lib;
    m_impl.reset();
    cairo_debug_reset_static_data();
    FT_Done_FreeType(lib);
}

FontBook& FontBook::getInst() {
    static FontBook book;
    return book;
}

bool FontBook::load(const std::string& serifBold, const std::string& sans, const std::string& sansBold,
                    const std::string& rounded) {
    const std::array<const std::string*, 4> paths{&serifBold, &sans, &sansBold, &rounded};
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!m_impl->faces[i].open(m_impl->lib, *paths[i])) {
            std::fprintf(stderr, "artgen: cannot read font %s\n", paths[i]->c_str());
            return false;
        }
    }
    return true;
}

cairo_font_face_t* FontBook::serifBold() const { return m_impl->faces[0].get(); }
cairo_font_face_t* FontBook::sans() const { return m_impl->faces[1].get(); }
cairo_font_face_t* FontBook::sansBold() const { return m_impl->faces[2].get(); }
cairo_font_face_t* FontBook::rounded() const { return m_impl->faces[3].get(); }

}  // namespace artgen
