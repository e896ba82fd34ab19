/*
 * Follows the first touch of each event from beginning to end and classifies it once it ends. The
 * beginning stores the position and time and clears the moved flag, a move sets that flag, and the
 * end compares its own position and time with the stored ones. Swipes and long taps are reported
 * at once, while shorter touches are only counted until tapHandler turns the count into a tap or
 * double tap.
 */
#include "ui/XTLayer.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/TouchDispatcher.h"

#include <algorithm>
#include <cmath>

XTLayer* XTLayer::create()
{
    return finishCreate(new XTLayer());
}

bool XTLayer::onTouchBegan(engine::Touch*, engine::Event*)
{
    return true;
}

void XTLayer::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event)
{
    if (touches.empty()) {
        return;
    }
    moved = false;
    startTime = static_cast<std::int32_t>(touches.front()->getTimestamp());
    touchStart = convertTouchToNodeSpace(touches.front());
    // The fields are stored before either hook runs, so an override can read them. The position
    // hook comes first, then the one with the full list.
    xtTouchesBegan(touchStart);
    xtTouchesBegan(touches, event);
}

void XTLayer::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event)
{
    if (touches.empty()) {
        return;
    }
    moved = true;
    touchCurrent = convertTouchToNodeSpace(touches.front());
    engine::log("Position:%f,%f", touchCurrent.x, touchCurrent.y);
    xtTouchesMoved(touchCurrent);
    xtTouchesMoved(touches, event);
}

void XTLayer::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event)
{
    if (touches.empty()) {
        return;
    }
    const long elapsed = static_cast<long>(touches.front()->getTimestamp()) - startTime;
    engine::log("Deltatime %ld", elapsed);
    touchEnd = convertTouchToNodeSpace(touches.front());

    // Start minus end: a negative dx means the touch went right, a negative dy that it went up.
    const float dx = touchStart.x - touchEnd.x;
    const float dy = touchStart.y - touchEnd.y;
    const float adx = std::fabs(dx);
    const float ady = std::fabs(dy);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // A touch that begins and ends within one millisecond is timed as one, so the speed stays finite.
    const double time = static_cast<double>(std::max(elapsed, 1L));

    // A swipe must be longer along one axis, so an exact diagonal is none. In a window 800 wide,
    // going from x = 100 to x = 500 in 250 ms covers 50 percent, above the default 30, and is
    // reported as right, distance 400, speed 1.6 per millisecond.
    if (adx > ady && adx / win.width * 100.0f > swipeDistanceThreshold && elapsed < swipeTimeLimit) {
        direction = dx < 0 ? XTTouchDirectionRight : XTTouchDirectionLeft;
        xtSwipeGesture(direction, adx, static_cast<float>(adx / time));
    } else if (adx < ady && ady / win.height * 100.0f > swipeDistanceThreshold && elapsed < swipeTimeLimit) {
        direction = dy < 0 ? XTTouchDirectionUp : XTTouchDirectionDown;
        xtSwipeGesture(direction, ady, static_cast<float>(ady / time));
    } else if (elapsed < longTapTime) {
        // Any touch under longTapTime that was not a swipe lands here, a slow or short drag
        // included.
        if (tapCount == 0) {
            startTime = millisecondNow();
        }
        ++tapCount;
    } else {
        xtLongTapGesture(touchEnd);
    }

    xtTouchesEnded(touchEnd);
    xtTouchesEnded(touches, event);
}

void XTLayer::tapHandler(float)
{
    // The moved flag and touchEnd belong to the latest touch. A pair is reported without looking
    // at movement, and a count of three or more is dropped without a hook.
    if (tapCount == 1 && !moved) {
        xtTapGesture(touchEnd);
    } else if (tapCount == 2) {
        xtDoubleTapGesture(touchEnd);
    }
    tapCount = 0;
}

std::int32_t XTLayer::millisecondNow() const
{
    return static_cast<std::int32_t>(engine::TouchDispatcher::now());
}

// The list and position hooks share a name, so a subclass that overrides one hides the other from
// callers using the subclass, unless it adds a using-declaration.
void XTLayer::xtTouchesBegan(const std::vector<engine::Touch*>&, engine::Event*)
{
}

void XTLayer::xtTouchesMoved(const std::vector<engine::Touch*>&, engine::Event*)
{
}

void XTLayer::xtTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*)
{
}

void XTLayer::xtTouchesBegan(engine::Vec2)
{
}

void XTLayer::xtTouchesMoved(engine::Vec2)
{
}

void XTLayer::xtTouchesEnded(engine::Vec2)
{
}

void XTLayer::xtTapGesture(engine::Vec2)
{
}

void XTLayer::xtDoubleTapGesture(engine::Vec2)
{
}

void XTLayer::xtLongTapGesture(engine::Vec2)
{
}

void XTLayer::xtSwipeGesture(XTTouchDirection, float, float)
{
}
