/*
 * Picks the layout area from a window's shape. A default DesignArea is already landscape, so only
 * portrait sets anything.
 */
#include "display/DesignArea.h"

#include <algorithm>
#include <cmath>

DesignArea DesignArea::forWindow(const engine::Size& window)
{
    DesignArea area;
    if (window.width <= 0.0f || window.height <= window.width) {
        return area;
    }
    // A 390 x 844 window gives about 2.164, hence 512 x 1108.
    const float shape = std::clamp(window.height / window.width, kShortestPortrait, kLongestPortrait);
    area.orientation = Orientation::Portrait;
    area.size = engine::Size(kPortraitWidth, std::round(kPortraitWidth * shape));
    return area;
}
