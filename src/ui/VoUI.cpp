/*
 * Builds and sizes text buttons, fits labels and backgrounds into given areas, and makes a
 * blinking fade-out action. The helpers keep no state of their own and work only on the nodes
 * passed in or created. Fitting a button goes through the label fitting first, so its text is
 * scaled before the button takes its new size.
 */
#include "ui/VoUI.h"

#include "display/GameConfig.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <vector>

namespace VoUI {

engine::ControlButton* getButtonWithText(const char* text, const char* fontName, FontSize size)
{
    engine::Label* label = engine::Label::create(text, fontName, GameConfig::Ins()->getAbsoluteFontSize(size));
    engine::Scale9Sprite* background = engine::Scale9Sprite::create("start_screen/button_large.png");
    // A label or background that could not be made gives a null button, so callers have to check
    // the result.
    if (label == nullptr || background == nullptr) {
        return nullptr;
    }
    background->setCapInsets(engine::Rect(0.0f, 0.0f, 300.0f, 88.0f));
    engine::ControlButton* button = engine::ControlButton::create(label, background);
    if (button == nullptr) {
        return nullptr;
    }
    const engine::Size textSize = label->getContentSize();
    // The margins grow with the text and lose their fraction: a text 205 wide and 41 tall gives 12
    // from the height and 20 from the width.
    button->setMargins(static_cast<int>(textSize.height * 0.3f), static_cast<int>(textSize.width * 0.1f));
    return button;
}

// The arguments must end with a null button pointer, because va_arg cannot tell where they stop. A
// null first argument gives an empty list, and nothing is resized.
void EqualizeSizes(engine::ControlButton* first, ...)
{
    std::vector<engine::ControlButton*> buttons;
    va_list rest;
    va_start(rest, first);
    for (engine::ControlButton* button = first; button != nullptr; button = va_arg(rest, engine::ControlButton*)) {
        buttons.push_back(button);
    }
    va_end(rest);

    float width = 0.0f;
    float height = 0.0f;
    for (const engine::ControlButton* button : buttons) {
        // Width and height are maximised separately, so the shared size may match no single
        // button. Fractions are dropped first: widths of 120.7 and 133.2 give 133.
        width = std::max(width, std::trunc(button->getContentSize().width));
        height = std::max(height, std::trunc(button->getContentSize().height));
    }
    for (engine::ControlButton* button : buttons) {
        button->setPreferredSize(engine::Size(width, height));
    }
}

void fitLabel(engine::Label* label, float width, float height)
{
    const engine::Size text = label->getContentSize();
    float scale = 1.0f;
    if (text.width > width && text.width > 0.0f) {
        scale = width / text.width;
    }
    // Tests the height left after the width's scaling. A 200 by 50 text in a 100 by 20 space first
    // gets 0.5, which leaves it 25 tall, so 20 / 50 = 0.4 replaces it; the smaller scale also
    // satisfies the width.
    if (text.height * scale > height && text.height > 0.0f) {
        scale = height / text.height;
    }
    label->setScale(scale);
}

void fitButton(engine::ControlButton* button, const engine::Size& size)
{
    // Leaves a border round the text: a 200 by 50 button gives its label 176 by 40.
    fitLabel(button->getTitleLabel(), size.width * 0.88f, size.height * 0.8f);
    button->setMargins(0, 0);
    button->setPreferredSize(size);
}

void stretchOver(engine::Node* node, const engine::Size& area)
{
    const engine::Size size = node->getContentSize();
    // A node without extent keeps its scale, which avoids dividing by zero, but is still
    // positioned.
    if (size.width > 0.0f && size.height > 0.0f) {
        node->setScaleX(area.width / size.width);
        node->setScaleY(area.height / size.height);
    }
    node->setPosition(area.width / 2.0f, area.height / 2.0f);
}

engine::FiniteTimeAction* getTintAndFadeoutAction(float tintTime, float fadeTime)
{
    // Opacity is restored first so that a node faded out by an earlier run is visible again. The
    // whole takes four tint times plus the fade: 0.25 and 0.5 make 1.5 seconds.
    return engine::Sequence::create({
        engine::CallFuncN::create([](engine::Node* node) { node->setOpacity(255); }),
        engine::TintTo::create(tintTime, engine::Color3B::RED),
        engine::TintTo::create(tintTime, engine::Color3B::WHITE),
        engine::TintTo::create(tintTime, engine::Color3B::RED),
        engine::TintTo::create(tintTime, engine::Color3B::WHITE),
        engine::FadeOut::create(fadeTime),
    });
}

}  // namespace VoUI
