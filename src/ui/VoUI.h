#pragma once

#include "display/FontSize.h"

namespace engine {
class ControlButton;
class FiniteTimeAction;
}  // namespace engine

// Helpers the screens share for text buttons and attention-grabbing effects.
namespace VoUI {

// A control button with the text on the large button background, its margins set from the text's
// size.
engine::ControlButton* getButtonWithText(const char* text, const char* fontName, FontSize size);

// Gives every button of the list, which ends with a null, the largest whole width and the largest
// whole height among them as its preferred size.
void EqualizeSizes(engine::ControlButton* first, ...);

// Opaque at once, tinted red and back to white twice (tintTime each), then faded out.
engine::FiniteTimeAction* getTintAndFadeoutAction(float tintTime, float fadeTime);

}  // namespace VoUI
