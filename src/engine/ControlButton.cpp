/*
 * Builds a button from a label and a background and turns the course of a touch into control
 * events. needsLayout() sets the size and both positions, and runs after init and after each
 * change of margins or preferred size. onTouchBegan() claims a touch and starts tracking; the
 * move, end and cancel handlers do nothing without it. While tracking, m_inside holds the side the
 * touch was last on.
 */
#include "engine/ControlButton.h"

#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"

#include <algorithm>

namespace engine {

ControlButton* ControlButton::create(Label* title, Scale9Sprite* background)
{
    auto* button = new ControlButton();
    if (!button->initWithLabelAndBackgroundSprite(title, background)) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool ControlButton::initWithLabelAndBackgroundSprite(Label* title, Scale9Sprite* background)
{
    if (title == nullptr || background == nullptr) {
        log("engine: a control button needs a label and a background");
        return false;
    }
    if (!Control::init()) {
        return false;
    }
    m_title = title;
    m_background = background;
    // The label's higher order keeps it in front of the background.
    addChild(background, 0);
    addChild(title, 1);
    needsLayout();
    return true;
}

void ControlButton::setMargins(int marginH, int marginV)
{
    m_marginH = marginH;
    m_marginV = marginV;
    needsLayout();
}

void ControlButton::setPreferredSize(const Size& size)
{
    m_preferredSize = size;
    needsLayout();
}

void ControlButton::needsLayout()
{
    if (m_title == nullptr || m_background == nullptr) {
        return;
    }
    // The label counts at its scaled size. With the default margins of 24 and 12, a 100 by 20
    // label needs 148 by 44; a preferred size of 200 by 40 then gives 200 by 44, since each
    // direction takes its own maximum.
    Size label(m_title->getContentSize().width * m_title->getScaleX(),
               m_title->getContentSize().height * m_title->getScaleY());
    Size size(std::max(m_preferredSize.width, label.width + 2.0f * static_cast<float>(m_marginH)),
              std::max(m_preferredSize.height, label.height + 2.0f * static_cast<float>(m_marginV)));
    setContentSize(size);
    Vec2 centre(size.width / 2.0f, size.height / 2.0f);
    m_background->setPreferredSize(size);
    m_background->setPosition(centre);
    m_title->setPosition(centre);
}

void ControlButton::setHighlighted(bool highlighted)
{
    Control::setHighlighted(highlighted);
    // A pressed button darkens a little.
    if (m_background != nullptr) {
        m_background->setColor(highlighted ? Color3B(200, 200, 200) : Color3B::WHITE);
    }
}

bool ControlButton::onTouchBegan(Touch* touch, Event*)
{
    // While one touch is tracked a second one is refused, so a press has a single owner.
    if (!isEnabled() || m_tracking || !isTouchInside(touch)) {
        return false;
    }
    m_tracking = true;
    m_inside = true;
    setHighlighted(true);
    // Sent last, with the state already set: a handler may release the button, and no member is
    // used afterwards.
    sendActionsForControlEvents(EventType::TOUCH_DOWN);
    return true;
}

void ControlButton::onTouchMoved(Touch* touch, Event*)
{
    if (!m_tracking) {
        return;
    }
    bool inside = isTouchInside(touch);
    // Crossing the edge sends DRAG_ENTER or DRAG_EXIT once and switches the highlight. Further
    // moves on the same side send DRAG_INSIDE or DRAG_OUTSIDE.
    if (inside != m_inside) {
        m_inside = inside;
        setHighlighted(inside);
        sendActionsForControlEvents(inside ? EventType::DRAG_ENTER : EventType::DRAG_EXIT);
    } else {
        sendActionsForControlEvents(inside ? EventType::DRAG_INSIDE : EventType::DRAG_OUTSIDE);
    }
}

void ControlButton::onTouchEnded(Touch* touch, Event*)
{
    if (!m_tracking) {
        return;
    }
    // Tracking ends before the event goes out, so the handler finds a button that can take a new
    // touch.
    m_tracking = false;
    setHighlighted(false);
    // The place where the touch ends decides, not m_inside, which may date from an earlier move.
    sendActionsForControlEvents(isTouchInside(touch) ? EventType::TOUCH_UP_INSIDE : EventType::TOUCH_UP_OUTSIDE);
}

void ControlButton::onTouchCancelled(Touch*, Event*)
{
    if (!m_tracking) {
        return;
    }
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(EventType::TOUCH_CANCEL);
}

}  // namespace engine
