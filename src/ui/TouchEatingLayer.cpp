/*
 * Blocks touches by claiming each one in onTouchBegan() and leaving the later handlers empty. Its
 * opacity is fixed at creation, since setOpacity() does nothing and initWithColor() calls the base
 * class's setter by name.
 */
#include "ui/TouchEatingLayer.h"

TouchEatingLayer* TouchEatingLayer::create(const engine::Color4B& color, float width, float height)
{
    TouchEatingLayer* layer = new TouchEatingLayer();
    if (!layer->initWithColor(color, width, height)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool TouchEatingLayer::initWithColor(const engine::Color4B& color, float width, float height)
{
    if (!engine::LayerColor::initWithColor(color, width, height)) {
        return false;
    }
    // The colour layer sets its opacity through the setter, which this layer ignores.
    engine::LayerColor::setOpacity(color.a);
    return true;
}

void TouchEatingLayer::setOpacity(std::uint8_t)
{
}

bool TouchEatingLayer::onTouchBegan(engine::Touch*, engine::Event*)
{
    // True claims the touch; Popup also turns swallowing on, which keeps it from the listeners
    // below.
    return true;
}

void TouchEatingLayer::onTouchMoved(engine::Touch*, engine::Event*)
{
}

void TouchEatingLayer::onTouchEnded(engine::Touch*, engine::Event*)
{
}

void TouchEatingLayer::onTouchCancelled(engine::Touch*, engine::Event*)
{
}
