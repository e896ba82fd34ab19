#pragma once

#include "engine/Layer.h"

#include <cstdint>
#include <vector>

// A layer that turns the touches it hears into gesture hooks: swipes, taps, long taps. Every hook
// does nothing here; subclasses override the ones they want.
class XTLayer : public engine::Layer {
public:
    enum XTTouchDirection {
        // Where the touch ended, seen from where it began.
        XTTouchDirectionRight = 0,
        XTTouchDirectionLeft = 1,
        XTTouchDirectionDown = 2,
        XTTouchDirectionUp = 3,
    };

    static XTLayer* create();

    // Claims every touch that begins.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

    virtual void xtTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void xtTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void xtTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void xtTouchesBegan(engine::Vec2 position);
    virtual void xtTouchesMoved(engine::Vec2 position);
    virtual void xtTouchesEnded(engine::Vec2 position);
    virtual void xtTapGesture(engine::Vec2 position);
    virtual void xtDoubleTapGesture(engine::Vec2 position);
    virtual void xtLongTapGesture(engine::Vec2 position);
    virtual void xtSwipeGesture(XTTouchDirection direction, float distance, float speed);

    // Hands the counted taps to the tap hooks and starts counting again. Nothing schedules it, so
    // the tap count only grows.
    void tapHandler(float dt);

    // The clock touches are timed by (the engine's touch clock, milliseconds). A touch's duration
    // is read from the timestamps it carries at its beginning and its end.
    std::int32_t millisecondNow() const;

    std::int32_t getTapCount() const { return tapCount; }
    XTTouchDirection getDirection() const { return direction; }

    std::string getDescription() const override { return "XTLayer"; }

protected:
    XTLayer() = default;

    engine::Vec2 touchStart;
    engine::Vec2 touchCurrent;
    engine::Vec2 touchEnd;
    bool moved = false;
    std::int32_t startTime = 0;
    std::int32_t tapCount = 0;
    XTTouchDirection direction = XTTouchDirectionRight;
    // Percent of the window's extent along the swipe's axis.
    float swipeDistanceThreshold = 30.0f;
    float swipeTimeLimit = 500.0f;
    float longTapTime = 2000.0f;
};
