#pragma once

#include <map>
#include <string>
#include <utility>

typedef struct _TTF_Font TTF_Font;

namespace engine {

// TrueType fonts by file and size, opened once.
//
// A font is a file ("fonts/arial.ttf", asset-relative or absolute) or a system name. The names
// "Helvetica", "Helvetica-Bold" and "HelveticaNeue-Bold" are the files fonts/<name>.ttf under the
// asset root; other names without a .ttf/.otf ending are looked for there too. Until the app's
// fonts are installed, those names and the bundled "fonts/arial.ttf" and "fonts/GROBOLD.ttf" fall
// back to the system's DejaVu fonts. Any other missing file gives no font.
class FontCache {
public:
    static FontCache* getInstance();

    // The file to open for a font name, or "" when there is none.
    std::string resolve(const std::string& fontName) const;
    // The font at a point size (rounded, at least 1), or none with a log line.
    TTF_Font* getFont(const std::string& fontName, float size);

    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

private:
    FontCache() = default;
    ~FontCache();
    std::map<std::pair<std::string, int>, TTF_Font*> m_fonts;
    bool m_ttfReady = false;
};

}  // namespace engine
