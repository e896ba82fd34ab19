#pragma once

#include <string>

namespace engine {
class TestDriver;
}

namespace enginetest {

// A private asset folder of small images made at run time, set as the asset root:
//   "red.png"      100 x 40, opaque red
//   "quadrants.png" 64 x 64: top left red, top right green, bottom left blue, bottom right white
//   "frame9.png"   30 x 30: a 10-pixel black border around a white centre (for nine-slice)
//   "half.png"     20 x 20, white at alpha 128
// Made once per process; each call points the asset root at it again.
std::string useTestAssets();

// Saves the driver's frame as `file` in that folder, checks it reads back as a w x h image, and removes it.
void expectScreenshotSize(engine::TestDriver& driver, const std::string& file, int w, int h);

}  // namespace enginetest
