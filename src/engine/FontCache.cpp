/*
 * Turns a font name into an open SDL_ttf font. getFont starts the library on first use, has
 * resolve find a file on disk, then looks up that path with the rounded size in a map and opens
 * the file only on a miss. The cache owns the fonts: callers borrow the pointers, which stay valid
 * until the cache is destroyed at program exit. Nothing here takes a lock, so calls must not
 * overlap between threads.
 */
#include "engine/FontCache.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <SDL_ttf.h>

#include <cmath>

namespace engine {

namespace {
const char* kSystemFontFolder = "/usr/share/fonts/truetype/dejavu/";

bool hasFontSuffix(const std::string& name)
{
    auto endsWith = [&name](const char* suffix) {
        std::string s(suffix);
        return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    return endsWith(".ttf") || endsWith(".otf") || endsWith(".TTF") || endsWith(".OTF");
}

// The system font standing in for one of the app's own font names.
std::string fallbackFor(const std::string& name)
{
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    std::string base = name.substr(name.find_last_of('/') + 1);
    if (base == "arial.ttf" || base == "Helvetica" || base == "Helvetica.ttf") {
        return std::string(kSystemFontFolder) + "DejaVuSans.ttf";
    }
    if (base == "GROBOLD.ttf" || base == "Helvetica-Bold" || base == "HelveticaNeue-Bold" ||
        base == "Helvetica-Bold.ttf" || base == "HelveticaNeue-Bold.ttf") {
        return std::string(kSystemFontFolder) + "DejaVuSans-Bold.ttf";
    }
    if (!hasFontSuffix(name)) {
        return std::string(kSystemFontFolder) + "DejaVuSans.ttf";
    }
    return "";
}
}  // namespace

FontCache* FontCache::getInstance()
{
    static FontCache cache;
    return &cache;
}

FontCache::~FontCache()
{
    // Fonts have to be closed while the library is still up, so this comes before TTF_Quit.
    for (auto& entry : m_fonts) {
        TTF_CloseFont(entry.second);
    }
    m_fonts.clear();
    if (m_ttfReady) {
        TTF_Quit();
    }
}

std::string FontCache::resolve(const std::string& fontName) const
{
    if (fontName.empty()) {
        return "";
    }
    FileUtils* files = FileUtils::getInstance();
    std::string file = hasFontSuffix(fontName) ? fontName : "fonts/" + fontName + ".ttf";
    if (files->isFileExist(file)) {
        return files->fullPathForFilename(file);
    }
    std::string fallback = fallbackFor(fontName);
    if (!fallback.empty() && files->isFileExist(fallback)) {
        return fallback;
    }
    return "";
}

TTF_Font* FontCache::getFont(const std::string& fontName, float size)
{
    if (!m_ttfReady) {
        if (TTF_WasInit() == 0 && TTF_Init() != 0) {
            log("engine: cannot start the font system: %s", TTF_GetError());
            return nullptr;
        }
        m_ttfReady = true;
    }
    std::string path = resolve(fontName);
    if (path.empty()) {
        log("engine: cannot load font %s", fontName.c_str());
        return nullptr;
    }
    // A size of 12.5 becomes 13 and 0.2 becomes 1. The key holds the resolved path, so two names
    // that fall back to the same file share one font.
    int points = std::max(1, static_cast<int>(std::lround(size)));
    auto key = std::make_pair(path, points);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) {
        return it->second;
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), points);
    // A failure is not stored, so the next call tries the file again.
    if (font == nullptr) {
        log("engine: cannot load font %s: %s", fontName.c_str(), TTF_GetError());
        return nullptr;
    }
    m_fonts[key] = font;
    return font;
}

}  // namespace engine
