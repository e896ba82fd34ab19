#pragma once

#include "engine/Node.h"
#include "engine/Touch.h"

#include <vector>

namespace engine {

// A window-sized node that can take touches and keys. Its position is that of its bottom left
// (the anchor, at the centre, does not count for position but is the pivot).
//
// Touches, one at a time: in ONE_BY_ONE mode onTouchBegan answers whether the layer claims the
// touch; moves, the end and a cancel then go only to claimers. A claim that swallows (the default)
// reaches no lower handler. In ALL_AT_ONCE mode the layer gets every touch nobody swallowed.
// Handlers are asked topmost-drawn first; hidden and non-running layers are skipped.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

    virtual void setTouchEnabled(bool enabled) { m_touchEnabled = enabled; }
    bool isTouchEnabled() const { return m_touchEnabled; }
    virtual void setTouchMode(Touch::DispatchMode mode) { m_touchMode = mode; }
    Touch::DispatchMode getTouchMode() const { return m_touchMode; }
    virtual void setSwallowsTouches(bool swallows) { m_swallowsTouches = swallows; }
    bool isSwallowsTouches() const { return m_swallowsTouches; }

    // Whether the layer takes every touch whatever lies under it (a modal shade), so the mouse
    // wheel does not reach what it covers either.
    virtual bool isModal() const { return false; }
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    // Every running layer with the keyboard on hears every key release (KEY_BACK = 8).
    virtual void setKeyboardEnabled(bool enabled) { m_keyboardEnabled = enabled; }
    bool isKeyboardEnabled() const { return m_keyboardEnabled; }
    virtual void onKeyReleased(int keyCode, Event* event);

    std::string getDescription() const override { return "Layer"; }

protected:
    Layer();

private:
    bool m_touchEnabled = false;
    Touch::DispatchMode m_touchMode = Touch::DispatchMode::ALL_AT_ONCE;
    bool m_swallowsTouches = true;
    bool m_keyboardEnabled = false;
};

// A layer that fills its content rectangle with one colour (its colour and opacity).
class LayerColor : public Layer {
public:
    // Transparent black, window-sized.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void draw(Renderer* renderer, const DrawState& state) override;
    std::string getDescription() const override { return "LayerColor"; }

protected:
    LayerColor() = default;
};

}  // namespace engine
