#pragma once

namespace engine {
class Scene;
}

// The engine's test scene: sprites rotated, scaled, skewed, tinted and faded, a label, a nine-slice
// button, a table view and a text box, on a 1280 x 720 window. Its images are drawn in code, so it
// needs no art. With `animate`, a few things keep moving (for the window).
engine::Scene* makeDemoScene(bool animate);
