/*
 * Gives touchable widgets their touch set-up and a way to send events to registered handlers. Each
 * handler is stored with a mask of event bits, and sending compares that mask with the bits sent.
 */
#include "engine/Control.h"

#include "engine/Touch.h"

namespace engine {

Control::Control()
{
    ignoreAnchorPointForPosition(false);
}

bool Control::init()
{
    if (!Layer::init()) {
        return false;
    }
    setContentSize(Size::ZERO);
    setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void Control::addTargetWithActionForControlEvents(const Handler& handler, EventType events)
{
    if (handler) {
        m_handlers.push_back(Entry{handler, static_cast<int>(events)});
    }
}

void Control::sendActionsForControlEvents(EventType events)
{
    // A handler may drop the last reference to this control or change its handler list. The extra
    // reference and the copy keep the loop valid; list changes count from the next send.
    RefPtr<Ref> keep(this);
    std::vector<Entry> handlers = m_handlers;
    // Runs by event bit, then by registration order, so a handler registered for two of the sent
    // types is called twice, each time with a single type. VALUE_CHANGED has to stay the highest
    // bit, as it ends the loop.
    for (int bit = 1; bit <= static_cast<int>(EventType::VALUE_CHANGED); bit <<= 1) {
        if ((static_cast<int>(events) & bit) == 0) {
            continue;
        }
        for (const Entry& e : handlers) {
            if ((e.events & bit) != 0) {
                e.handler(this, static_cast<EventType>(bit));
            }
        }
    }
}

void Control::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

bool Control::isTouchInside(const Touch* touch) const
{
    if (touch == nullptr) {
        return false;
    }
    return Rect(Vec2::ZERO, getContentSize()).containsPoint(convertToNodeSpace(touch->getLocation()));
}

}  // namespace engine
