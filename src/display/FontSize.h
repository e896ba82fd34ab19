#pragma once

// The font size classes; GameConfig::getAbsoluteFontSize scales their base sizes to the display.
enum FontSize {
    FONTSIZE_TINY = 0,
    FONTSIZE_SMALL = 1,
    FONTSIZE_MEDIUM = 2,
    FONTSIZE_LARGE = 3,
    FONTSIZE_XLARGE = 4,
};
