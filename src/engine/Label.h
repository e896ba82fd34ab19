#pragma once

#include "engine/Node.h"

#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Texture2D;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// TrueType text (see FontCache for font names). The colour is the text colour.
//
// Content size: without a text area, the widest line by the lines' height (one line for "" and
// " ", so an empty label is one line high and 0 wide); with a width only, text wraps at word
// boundaries to that width and the height grows; with both, the area itself, the text aligned in
// it. Anchor (0.5, 0.5), counting for position. On a frame with more pixels than units the text
// is drawn at the frame's resolution, so it stays sharp; sizes are always those measured at unit
// size.
class Label : public Node {
public:
    // None, with a log line, when the font cannot be loaded.
    static Label* create(const std::string& text, const std::string& fontName, float fontSize,
                         const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::CENTER,
                         TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::CENTER,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::CENTER,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    virtual bool initWithFont(const std::string& text, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment);

    virtual void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    const std::string& getFontName() const { return m_fontName; }
    float getFontSize() const { return m_fontSize; }
    // False (font unchanged, with a log line) when the font cannot be loaded.
    bool setFont(const std::string& fontName, float fontSize);

    // A text area; a height of 0 wraps to the width and grows.
    void setDimensions(float width, float height);
    Size getDimensions() const { return m_dimensions; }
    void setWidth(float width) { setDimensions(width, 0.0f); }
    void setHorizontalAlignment(TextHAlignment alignment);
    void setVerticalAlignment(TextVAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return m_hAlignment; }
    TextVAlignment getVerticalAlignment() const { return m_vAlignment; }
    void setAlignment(TextHAlignment h, TextVAlignment v);

    // A black copy of the text drawn under it, moved by the offset, at `opacity` (0..1) of the
    // label's own. A blur above 0 softens it by about blur x kShadowBlurUnits units each way, so a
    // large offset reads as a shadow and not as a second line of text.
    void enableShadow(const Size& offset, float opacity, float blur);
    static constexpr float kShadowBlurUnits = 6.0f;
    void disableShadow();
    bool isShadowEnabled() const { return m_shadow; }
    Size getShadowOffset() const { return m_shadowOffset; }
    float getShadowOpacity() const { return m_shadowOpacity; }

    // The lines as laid out (after wrapping).
    const std::vector<std::string>& getLines() const { return m_lines; }

    void draw(Renderer* renderer, const DrawState& state) override;
    std::string getDescription() const override { return "Label"; }

protected:
    Label();
    ~Label() override;

private:
    // Takes the font from the cache; false, changing nothing, when it cannot be opened.
    bool loadFont(const std::string& fontName, float fontSize);
    void layout();
    // Draws the text at `scale` pixels per unit (1 outside high-resolution frames); the layout
    // stays the one measured at unit size.
    void renderTexture(float scale);

    std::string m_text;
    std::string m_fontName;
    float m_fontSize = 12.0f;
    TTF_Font* m_font = nullptr;
    Size m_dimensions;
    TextHAlignment m_hAlignment = TextHAlignment::CENTER;
    TextVAlignment m_vAlignment = TextVAlignment::TOP;
    std::vector<std::string> m_lines;
    std::vector<int> m_lineWidths;
    int m_lineSkip = 0;
    int m_fontHeight = 0;
    RefPtr<Texture2D> m_texture;
    // The texture's size in units, and the pixels per unit it was drawn at.
    Size m_textureUnits;
    float m_textureScale = 1.0f;
    bool m_textureDirty = true;
    bool m_shadow = false;
    Size m_shadowOffset;
    float m_shadowOpacity = 0.0f;
    float m_shadowBlur = 0.0f;
    // The softened copy for the shadow (none when it is drawn sharp), and how far it reaches past
    // the text on each side, in units.
    RefPtr<Texture2D> m_shadowTexture;
    float m_shadowPadding = 0.0f;
};

}  // namespace engine
