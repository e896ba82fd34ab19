#pragma once

#include "Canvas.h"

namespace artgen {

// The profile pictures: 0 is the faceless placeholder, 1 to 7 are friendly animal faces.
class PortraitArt {
public:
    static constexpr int kSize = 100;
    static constexpr int kCount = 8;
    static void portrait(Canvas& c, int id);
};

}  // namespace artgen
