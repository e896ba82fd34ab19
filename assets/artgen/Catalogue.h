#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Canvas.h"

namespace artgen {

// One image the game loads: its path under the asset folder, its size at normal resolution and how
// to draw it. Every image is also written at twice the size under "assets_highres/".
struct ImageSpec {
    std::string name;
    int width;
    int height;
    std::function<void(Canvas&)> draw;
    bool jpeg = false;
};

class Catalogue {
public:
    static const std::vector<ImageSpec>& images();
    static constexpr const char* kHighResFolder = "assets_highres/";
    // Draws every image at both resolutions into `root`; false on the first file that cannot be written.
    static bool writeAll(const std::string& root);
};

}  // namespace artgen
