#pragma once

#include "engine/Layer.h"

// The shade under a popup: once touches are on, it claims every touch that begins and does nothing
// with it, so nothing below the popup sees it. Fading the popup leaves the shade as it is.
class TouchEatingLayer : public engine::LayerColor {
public:
    static TouchEatingLayer* create(const engine::Color4B& color, float width, float height);

    bool initWithColor(const engine::Color4B& color, float width, float height) override;
    // Ignores every value.
    void setOpacity(std::uint8_t opacity) override;

    // Once its touches are on.
    bool isModal() const override { return isTouchEnabled(); }
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    std::string getDescription() const override { return "TouchEatingLayer"; }

protected:
    TouchEatingLayer() = default;
};
