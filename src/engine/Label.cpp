/*
 * Lays out text with SDL_ttf and draws it as one white texture that gets its colour at draw time.
 * layout breaks the text into lines, measures them at unit size and sets the content size;
 * renderTexture later paints those lines at the frame's scale, with a blurred copy for the shadow
 * if one is wanted. Setters only run layout or mark the texture dirty, and draw rebuilds the
 * texture when it is dirty or the scale has changed. Changes to text, font or dimensions need
 * layout; alignment and shadow need only a new texture.
 */
#include "engine/Label.h"

#include "engine/FontCache.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {

namespace {
// One pass of a running-mean blur of `radius` along rows (step 1) or columns (step = width).
void boxBlur(std::vector<int>& values, int width, int height, int radius, bool alongRows)
{
    // Rows and columns share the code below: `start` is the first cell of a line and `step` the
    // distance to the next cell in it.
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    const int step = alongRows ? 1 : width;
    // The line is copied first because the results overwrite `values` while the old numbers are
    // still needed for the sum.
    std::vector<int> line(static_cast<std::size_t>(length));
    for (int l = 0; l < lines; ++l) {
        const int start = alongRows ? l * width : l;
        for (int i = 0; i < length; ++i) {
            line[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(start + i * step)];
        }
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            sum += (i >= 0 && i < length) ? line[static_cast<std::size_t>(i)] : 0;
        }
        for (int i = 0; i < length; ++i) {
            values[static_cast<std::size_t>(start + i * step)] = sum / (2 * radius + 1);
            // Sliding the window by one cell drops one value and adds one, so the cost does not
            // grow with the radius.
            const int leaving = i - radius;
            const int entering = i + radius + 1;
            sum -= (leaving >= 0) ? line[static_cast<std::size_t>(leaving)] : 0;
            sum += (entering < length) ? line[static_cast<std::size_t>(entering)] : 0;
        }
    }
}

// A white copy of the text's coverage, `radius` pixels larger on every side and softened, for a
// shadow that reads as one. None when SDL cannot make the surface.
SDL_Surface* softenedCopy(SDL_Surface* text, int radius)
{
    // `text` must be in the RGBA32 format, because its alpha is read below as the fourth byte of
    // each pixel.
    const int width = text->w + 2 * radius;
    const int height = text->h + 2 * radius;
    std::vector<int> alpha(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    SDL_LockSurface(text);
    for (int y = 0; y < text->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(text->pixels) + y * text->pitch;
        for (int x = 0; x < text->w; ++x) {
            alpha[static_cast<std::size_t>((y + radius) * width + x + radius)] = row[x * 4 + 3];
        }
    }
    SDL_UnlockSurface(text);
    // Two box passes each way come close to a Gaussian.
    const int half = std::max(1, radius / 2);
    // Two passes spread the text by 2 * half pixels, which stays inside the border for a radius of
    // 2 or more: radius 5 gives half 2 and a spread of 4.
    for (int pass = 0; pass < 2; ++pass) {
        boxBlur(alpha, width, height, half, true);
        boxBlur(alpha, width, height, half, false);
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (out == nullptr) {
        return nullptr;
    }
    SDL_LockSurface(out);
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<std::uint8_t*>(out->pixels) + y * out->pitch;
        for (int x = 0; x < width; ++x) {
            row[x * 4 + 0] = 255;
            row[x * 4 + 1] = 255;
            row[x * 4 + 2] = 255;
            row[x * 4 + 3] = static_cast<std::uint8_t>(alpha[static_cast<std::size_t>(y * width + x)]);
        }
    }
    SDL_UnlockSurface(out);
    return out;
}

int textWidth(TTF_Font* font, const std::string& text)
{
    if (text.empty()) {
        return 0;
    }
    int w = 0;
    int h = 0;
    TTF_SizeUTF8(font, text.c_str(), &w, &h);
    return w;
}

// Gives at least one line: an empty text yields one empty line, and "a\n" yields "a" and an empty
// one. layout relies on this when it computes the height from the line count.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
}

// The length of the UTF-8 character starting at text[i].
size_t charLength(const std::string& text, size_t i)
{
    // The lead byte tells the length: 0xC3 starts a character of 2 bytes. A stray byte counts as 1
    // and a character cut off at the end is limited to what is left, so the caller's loop moves on
    // and stays inside the text.
    auto c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    return std::min(n, text.size() - i);
}

// Greedy word wrap; a word wider than the line is cut between characters.
void wrapLine(TTF_Font* font, const std::string& line, int maxWidth, std::vector<std::string>& out)
{
    // Covers the empty line too, which has width 0 and is kept as a blank row.
    if (textWidth(font, line) <= maxWidth) {
        out.push_back(line);
        return;
    }
    std::vector<std::string> words;
    size_t start = 0;
    while (start <= line.size()) {
        size_t sp = line.find(' ', start);
        if (sp == std::string::npos) {
            words.push_back(line.substr(start));
            break;
        }
        // Two spaces in a row give an empty word; joining the words again with single spaces
        // restores both, so "a  b" keeps its gap.
        words.push_back(line.substr(start, sp - start));
        start = sp + 1;
    }
    std::string current;
    // Kept apart from `current` because a line may have begun with an empty word, as after a
    // leading space.
    bool hasCurrent = false;
    for (const std::string& word : words) {
        std::string candidate = hasCurrent ? current + " " + word : word;
        if (textWidth(font, candidate) <= maxWidth) {
            current = candidate;
            hasCurrent = true;
            continue;
        }
        if (hasCurrent) {
            out.push_back(current);
        }
        current.clear();
        hasCurrent = false;
        std::string piece;
        for (size_t i = 0; i < word.size();) {
            size_t n = charLength(word, i);
            std::string next = piece + word.substr(i, n);
            // A piece takes at least one character even if that alone is too wide, so no empty
            // lines are put out.
            if (!piece.empty() && textWidth(font, next) > maxWidth) {
                out.push_back(piece);
                piece = word.substr(i, n);
            } else {
                piece = next;
            }
            i += n;
        }
        current = piece;
        hasCurrent = true;
    }
    if (hasCurrent) {
        out.push_back(current);
    }
}
}  // namespace

// Returns null when the font cannot be loaded. The two named variants below end here as well, so a
// font file and a system font name go through the same FontCache lookup.
Label* Label::create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                     TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new Label();
    if (!label->initWithFont(text, fontName, fontSize, dimensions, hAlignment, vAlignment)) {
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    return create(text, fontFile, fontSize, dimensions, hAlignment, vAlignment);
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    return create(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
}

Label::~Label() = default;

Label::Label()
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

bool Label::initWithFont(const std::string& text, const std::string& fontName, float fontSize,
                         const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    // The font comes first because layout measures with m_font; on failure the other members stay
    // as they were.
    if (!loadFont(fontName, fontSize)) {
        return false;
    }
    m_text = text;
    m_dimensions = dimensions;
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    layout();
    return true;
}

void Label::setString(const std::string& text)
{
    if (text == m_text) {
        return;
    }
    m_text = text;
    layout();
}

// On failure the label keeps its old font and layout.
bool Label::setFont(const std::string& fontName, float fontSize)
{
    if (!loadFont(fontName, fontSize)) {
        return false;
    }
    layout();
    return true;
}

bool Label::loadFont(const std::string& fontName, float fontSize)
{
    TTF_Font* font = FontCache::getInstance()->getFont(fontName, fontSize);
    if (font == nullptr) {
        return false;
    }
    // Set only once the font was found. Name and size are kept so that renderTexture can ask the
    // cache for the same font at a larger size.
    m_font = font;
    m_fontName = fontName;
    m_fontSize = fontSize;
    return true;
}

// A width of 0 or less turns wrapping off and lets the text set the size; the height counts only
// together with a positive width.
void Label::setDimensions(float width, float height)
{
    m_dimensions = Size(width, height);
    layout();
}

void Label::setHorizontalAlignment(TextHAlignment alignment)
{
    if (m_hAlignment == alignment) {
        return;
    }
    m_hAlignment = alignment;
    // Alignment moves lines inside the box but changes neither the breaks nor the size, so layout
    // is not run.
    m_textureDirty = true;
    markChanged();
}

void Label::setVerticalAlignment(TextVAlignment alignment)
{
    if (m_vAlignment == alignment) {
        return;
    }
    m_vAlignment = alignment;
    m_textureDirty = true;
    markChanged();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v)
{
    m_hAlignment = h;
    m_vAlignment = v;
    m_textureDirty = true;
    markChanged();
}

void Label::enableShadow(const Size& offset, float opacity, float blur)
{
    m_shadow = true;
    m_shadowOffset = offset;
    m_shadowOpacity = std::clamp(opacity, 0.0f, 1.0f);
    m_shadowBlur = std::max(0.0f, blur);
    // The blurred shadow is a texture made by renderTexture, so new settings need a new one.
    m_textureDirty = true;
    markChanged();
}

void Label::disableShadow()
{
    // The text's texture is unaffected, since draw checks m_shadow before using the shadow;
    // enableShadow marks it dirty again.
    m_shadow = false;
    markChanged();
}

void Label::layout()
{
    m_lines.clear();
    m_lineWidths.clear();
    int wrapWidth = m_dimensions.width > 0.0f ? static_cast<int>(std::floor(m_dimensions.width)) : 0;
    for (const std::string& line : splitLines(m_text)) {
        if (wrapWidth > 0) {
            wrapLine(m_font, line, wrapWidth, m_lines);
        } else {
            m_lines.push_back(line);
        }
    }
    int widest = 0;
    for (const std::string& line : m_lines) {
        m_lineWidths.push_back(textWidth(m_font, line));
        widest = std::max(widest, m_lineWidths.back());
    }
    m_fontHeight = TTF_FontHeight(m_font);
    // At least the font height, so that rows do not overlap; renderTexture copies them without
    // blending and depends on it.
    m_lineSkip = std::max(TTF_FontLineSkip(m_font), m_fontHeight);
    // The last row adds only the font height: 3 lines with a skip of 24 and a height of 20 give 2
    // * 24 + 20 = 68.
    float textHeight = static_cast<float>(m_lineSkip * (static_cast<int>(m_lines.size()) - 1) + m_fontHeight);
    Size content(static_cast<float>(widest), textHeight);
    if (m_dimensions.width > 0.0f) {
        content.width = m_dimensions.width;
        if (m_dimensions.height > 0.0f) {
            content.height = m_dimensions.height;
        }
    }
    setContentSize(content);
    m_textureDirty = true;
    markChanged();
}

void Label::renderTexture(float scale)
{
    // Cleared before the early return below, so an empty label is not rendered again on each
    // frame.
    m_textureDirty = false;
    m_texture.reset();
    m_shadowTexture.reset();
    m_shadowPadding = 0.0f;
    m_textureScale = scale;
    const Size& size = getContentSize();
    int w = static_cast<int>(std::ceil(size.width));
    int h = static_cast<int>(std::ceil(size.height));
    // Rounded up to whole units, and draw uses this size for the quad instead of the content size.
    m_textureUnits = Size(static_cast<float>(w), static_cast<float>(h));
    if (w <= 0 || h <= 0) {
        return;
    }
    TTF_Font* font = m_font;
    if (scale != 1.0f) {
        // Only the glyphs come from the larger font. Line breaks and row positions stay those
        // measured at unit size, so the text wraps the same at every scale.
        font = FontCache::getInstance()->getFont(m_fontName, m_fontSize * scale);
        if (font == nullptr) {
            font = m_font;
            scale = 1.0f;
            m_textureScale = 1.0f;
        }
    }
    // Turns units into canvas pixels: at scale 1.5, a row at 24 starts at pixel 36.
    auto pixels = [scale](int units) { return static_cast<int>(std::lround(static_cast<float>(units) * scale)); };
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(std::ceil(static_cast<float>(w) * scale)),
                                                         static_cast<int>(std::ceil(static_cast<float>(h) * scale)), 32,
                                                         SDL_PIXELFORMAT_RGBA32);
    if (canvas == nullptr) {
        return;
    }
    // Transparent but white, so edge pixels mixed with their neighbours do not pick up a dark
    // fringe.
    SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 255, 255, 255, 0));
    int textHeight = m_lineSkip * (static_cast<int>(m_lines.size()) - 1) + m_fontHeight;
    // Text taller than the box gives a negative start, and the blit clips it: with h 50 and text
    // 68, CENTER starts at -9 and cuts both ends, while BOTTOM starts at -18 and cuts the top.
    int y = 0;
    if (m_vAlignment == TextVAlignment::CENTER) {
        y = (h - textHeight) / 2;
    } else if (m_vAlignment == TextVAlignment::BOTTOM) {
        y = h - textHeight;
    }
    for (size_t i = 0; i < m_lines.size(); ++i, y += m_lineSkip) {
        // Nothing to draw, but the loop still moves y on, so the blank row keeps its height.
        if (m_lines[i].empty()) {
            continue;
        }
        SDL_Surface* line = TTF_RenderUTF8_Blended(font, m_lines[i].c_str(), SDL_Color{255, 255, 255, 255});
        if (line == nullptr) {
            continue;
        }
        int x = 0;
        if (m_hAlignment == TextHAlignment::CENTER) {
            x = (w - m_lineWidths[i]) / 2;
        } else if (m_hAlignment == TextHAlignment::RIGHT) {
            x = w - m_lineWidths[i];
        }
        // Lines do not overlap, so copying keeps the glyphs' own alpha.
        SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_NONE);
        SDL_Rect dst{pixels(x), pixels(y), line->w, line->h};
        if (scale != 1.0f) {
            // A font drawn larger is not always wider in proportion: the line is placed in the
            // canvas's own pixels, and narrowed to it if need be, so no letter is cut at its edge.
            dst.w = std::min(line->w, canvas->w);
            if (m_hAlignment == TextHAlignment::CENTER) {
                dst.x = (canvas->w - dst.w) / 2;
            } else if (m_hAlignment == TextHAlignment::RIGHT) {
                dst.x = canvas->w - dst.w;
            } else {
                dst.x = 0;
            }
        }
        if (dst.w < line->w) {
            SDL_BlitScaled(line, nullptr, canvas, &dst);
        } else {
            SDL_BlitSurface(line, nullptr, canvas, &dst);
        }
        SDL_FreeSurface(line);
    }
    if (m_shadow && m_shadowBlur > 0.0f) {
        // In canvas pixels and so multiplied by the scale, which keeps the blur the same size in
        // units; at least 1, so a slight blur still softens.
        const int radius = std::max(1, static_cast<int>(std::lround(m_shadowBlur * kShadowBlurUnits * scale)));
        // Made while the canvas is still at hand, before it goes into the text's own texture.
        m_shadowTexture = Texture2D::createWithSurface(softenedCopy(canvas, radius));
        if (m_shadowTexture) {
            // Back in units for draw: a radius of 6 pixels at scale 2 is a border of 3 units.
            m_shadowPadding = static_cast<float>(radius) / scale;
        }
    }
    m_texture = Texture2D::createWithSurface(canvas);
}

void Label::draw(Renderer* renderer, const DrawState& state)
{
    // Text is drawn at the frame's resolution, never below unit size.
    const float scale = std::max(1.0f, renderer->getUnitScale());
    if (m_textureDirty || scale != m_textureScale) {
        renderTexture(scale);
    }
    if (!m_texture) {
        return;
    }
    Rect tex(Vec2::ZERO, m_texture->getContentSize());
    Rect quad(Vec2::ZERO, m_textureUnits);
    if (m_shadow) {
        // The shadow fades with the node: a shadow opacity of 0.5 at node opacity 200 gives 100.
        auto alpha = static_cast<std::uint8_t>(std::lround(m_shadowOpacity * state.opacity));
        // Without a blurred texture the text's own serves as a sharp shadow, with no border to
        // allow for.
        Texture2D* shadow = m_shadowTexture ? m_shadowTexture.get() : m_texture.get();
        const float pad = m_shadowTexture ? m_shadowPadding : 0.0f;
        // Moved back by the border and widened by it on both sides, so the blurred letters line up
        // with the sharp ones. Offset (2, -2), border 3 and a quad of 100 by 20 give origin (-1,
        // -5) and size 106 by 26.
        Rect shadowQuad(Vec2(m_shadowOffset.width - pad, m_shadowOffset.height - pad),
                        Size(quad.size.width + 2.0f * pad, quad.size.height + 2.0f * pad));
        renderer->drawTexturedQuad(shadow, Rect(Vec2::ZERO, shadow->getContentSize()), shadowQuad, state.world,
                                   Color4B(0, 0, 0, alpha));
    }
    // Drawn after the shadow so that the text lies on top of it.
    renderer->drawTexturedQuad(m_texture.get(), tex, quad, state.world, Color4B(state.color, state.opacity));
}

}  // namespace engine
