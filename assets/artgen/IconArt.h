#pragma once

#include "Canvas.h"

namespace artgen {

// The desktop icon: two cards fanned on the felt above a strip of the pegging board, on a rounded
// square of kSize units.
class IconArt {
public:
    static constexpr int kSize = 128;

    static void icon(Canvas& c);
    // Draws the icon `pixels` wide and high into `path`; false when it cannot be written.
    static bool write(const std::string& path, int pixels);
};

}  // namespace artgen
