#pragma once

#include "engine/Layer.h"

#include <functional>
#include <vector>

namespace engine {

// A touchable widget that reports what happens to it as control events, to handlers registered
// for them. It claims touches that begin inside its content rectangle while it is enabled and
// visible. Anchor (0.5, 0.5), counting for position.
class Control : public Layer {
public:
    enum class EventType : int {
        TOUCH_DOWN = 1 << 0,
        DRAG_INSIDE = 1 << 1,
        DRAG_OUTSIDE = 1 << 2,
        DRAG_ENTER = 1 << 3,
        DRAG_EXIT = 1 << 4,
        TOUCH_UP_INSIDE = 1 << 5,
        TOUCH_UP_OUTSIDE = 1 << 6,
        TOUCH_CANCEL = 1 << 7,
        VALUE_CHANGED = 1 << 8,
    };
    using Handler = std::function<void(Ref* sender, EventType event)>;

    bool init() override;

    // `events` may combine several types with |.
    void addTargetWithActionForControlEvents(const Handler& handler, EventType events);
    template <typename T>
    void addTargetWithActionForControlEvents(T* target, void (T::*handler)(Ref*, EventType), EventType events)
    {
        addTargetWithActionForControlEvents([target, handler](Ref* s, EventType e) { (target->*handler)(s, e); },
                                            events);
    }
    template <typename T>
    void addTargetWithActionForControlEvents(T* target, void (T::*handler)(Ref*), EventType events)
    {
        addTargetWithActionForControlEvents([target, handler](Ref* s, EventType) { (target->*handler)(s); }, events);
    }
    void removeAllTargets() { m_handlers.clear(); }
    // Calls every handler registered for any of the events, with this control as sender.
    void sendActionsForControlEvents(EventType events);

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    virtual void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    bool isHighlighted() const { return m_highlighted; }
    bool isTouchInside(const Touch* touch) const;

    std::string getDescription() const override { return "Control"; }

protected:
    Control();

private:
    struct Entry {
        Handler handler;
        int events;
    };
    std::vector<Entry> m_handlers;
    bool m_enabled = true;
    bool m_highlighted = false;
};

inline Control::EventType operator|(Control::EventType a, Control::EventType b)
{
    return static_cast<Control::EventType>(static_cast<int>(a) | static_cast<int>(b));
}

}  // namespace engine
