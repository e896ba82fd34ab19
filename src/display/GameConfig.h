#pragma once

#include "display/DesignArea.h"
#include "display/FontSize.h"
#include "engine/Geometry.h"

#include <string>

// Sizes, scales and font names derived from the display. Created on first use from the Director's
// frame size (pixels) and window size (units); UI thread only.
class GameConfig {
public:
    static GameConfig* Ins();
    // Builds the singleton again from the Director's current sizes (tests that change them).
    static void reload();
    // Builds it again for the app's design area: the window is the area, and art and text take
    // their scale from the landscape frame in either orientation.
    static void reload(const DesignArea& area);

    // The configuration of a display with these sizes, without a window.
    GameConfig(const engine::Size& frameSize, const engine::Size& winSize);

    // The class's base size times m_fontScale, in points; 0 for a value that is not a class.
    float getAbsoluteFontSize(FontSize size) const;
    // The standard gap between widgets.
    float getDefaultPad() const;
    // "fonts/<name>.ttf".
    std::string getFontName(const std::string& name) const;
    int getNumberOfProfilePics() const;
    // Whether the screens are laid out for a window taller than wide.
    bool isPortrait() const { return m_winSize.height > m_winSize.width; }

    // (frame height / 640) ^ 0.7, at most 2: the scale of text and of normal images.
    float m_fontScale = 1.0f;
    // Half the font scale: the display scale of high-resolution images.
    float m_halfFontScale = 0.5f;
    float m_heightScale = 1.0f;
    // Frame width above 1200, or exactly 500.
    bool m_useHighResAssets = false;
    engine::Size m_winSize;
    std::string m_highResFolder;
};
