#pragma once

#include "display/FontSize.h"
#include "engine/Geometry.h"

namespace engine {
class ControlButton;
class Node;
struct Size;
class FiniteTimeAction;
class Label;
}  // namespace engine

// Helpers the screens share for text buttons and attention-grabbing effects.
namespace VoUI {

// A control button with the text on the large button background, its margins set from the text's
// size.
engine::ControlButton* getButtonWithText(const char* text, const char* fontName, FontSize size);

// Gives every button of the list, which ends with a null, the largest whole width and the largest
// whole height among them as its preferred size.
void EqualizeSizes(engine::ControlButton* first, ...);

// Scales the node separately in width and height to cover `area`, and centres it there: a
// screen's background filling the window.
void stretchOver(engine::Node* node, const engine::Size& area);
// Opaque at once, tinted red and back to white twice (tintTime each), then faded out.
// Gives the button exactly this size, its text drawn smaller where it would come near the edges.
void fitButton(engine::ControlButton* button, const engine::Size& size);
// Draws the label smaller where it is wider or taller than this, never larger than made.
void fitLabel(engine::Label* label, float width, float height);

engine::FiniteTimeAction* getTintAndFadeoutAction(float tintTime, float fadeTime);

}  // namespace VoUI
