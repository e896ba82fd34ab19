/*
 * Scrolls a container node inside a clipped window by moving the container's position. Touch drags
 * and wheel turns both go through setContentOffset, which clamps the target and calls onScrolled
 * only when the position changes. A touch runs began, moved, then ended or cancelled, with
 * m_dragging marking the one in progress.
 */
#include "engine/ScrollView.h"

#include "engine/Renderer.h"
#include "engine/Touch.h"

#include <algorithm>

namespace engine {

ScrollView* ScrollView::create(const Size& viewSize, Node* container)
{
    auto* view = new ScrollView();
    if (!view->initWithViewSize(viewSize, container)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container)
{
    if (!Layer::init()) {
        return false;
    }
    m_container = container != nullptr ? container : Node::create();
    // With the anchor at zero and counting, the container's position is where its origin lies,
    // which the offset bounds rely on.
    m_container->setAnchorPoint(Vec2::ZERO);
    m_container->ignoreAnchorPointForPosition(false);
    m_container->setPosition(Vec2::ZERO);
    addChild(m_container);
    setViewSize(viewSize);
    setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void ScrollView::setViewSize(const Size& size)
{
    m_viewSize = size;
    setContentSize(size);
}

Vec2 ScrollView::getContentOffset() const
{
    return m_container->getPosition();
}

Vec2 ScrollView::minContainerOffset() const
{
    const Size& c = m_container->getContentSize();
    // The scaled size counts: a view 300 high over a container 1000 high at scale 1 gives -700,
    // where their top edges meet.
    return {m_viewSize.width - c.width * m_container->getScaleX(), m_viewSize.height - c.height * m_container->getScaleY()};
}

Vec2 ScrollView::maxContainerOffset() const
{
    return Vec2::ZERO;
}

void ScrollView::setContentOffset(const Vec2& offset)
{
    Vec2 mn = minContainerOffset();
    // A container smaller than the view stays at the left and at the top.
    float x = mn.x >= 0.0f ? 0.0f : std::clamp(offset.x, mn.x, 0.0f);
    // A view 300 high with a container 200 high pins y at 100. Testing the sign first also keeps
    // std::clamp from getting a lower bound above its upper one.
    float y = mn.y >= 0.0f ? mn.y : std::clamp(offset.y, mn.y, 0.0f);
    Vec2 clamped(x, y);
    if (clamped == m_container->getPosition()) {
        return;
    }
    m_container->setPosition(clamped);
    onScrolled();
}

void ScrollView::onScrolled()
{
    if (m_delegate != nullptr) {
        m_delegate->scrollViewDidScroll(this);
    }
}

bool ScrollView::isInView(const Vec2& worldPoint) const
{
    return Rect(Vec2::ZERO, m_viewSize).containsPoint(convertToNodeSpace(worldPoint));
}

void ScrollView::scrollByWheel(float lines)
{
    const float distance = lines * kWheelStep;
    // Direction BOTH scrolls vertically here, since the wheel has one axis.
    setContentOffset(getContentOffset() +
                     (m_direction == Direction::HORIZONTAL ? Vec2(distance, 0.0f) : Vec2(0.0f, -distance)));
}

bool ScrollView::onTouchBegan(Touch* touch, Event*)
{
    if (m_dragging || !isInView(touch->getLocation())) {
        return false;
    }
    m_dragging = true;
    // Cleared here and not at the end, so isTouchMoved still answers for the touch just finished.
    m_touchMoved = false;
    m_touchStart = touch->getLocation();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*)
{
    if (!m_dragging) {
        return;
    }
    // Travel below the threshold is dropped, not saved up: from y 100, a move to 103 does nothing
    // and a next one to 107 scrolls by 4. Once passed, the threshold no longer applies to this
    // touch.
    if (!m_touchMoved && touch->getLocation().distance(m_touchStart) < kDragThreshold) {
        return;
    }
    m_touchMoved = true;
    Vec2 delta = convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation());
    if (m_direction == Direction::HORIZONTAL) {
        delta.y = 0.0f;
    } else if (m_direction == Direction::VERTICAL) {
        delta.x = 0.0f;
    }
    setContentOffset(getContentOffset() + delta);
}

void ScrollView::onTouchEnded(Touch*, Event*)
{
    m_dragging = false;
}

void ScrollView::onTouchCancelled(Touch*, Event*)
{
    m_dragging = false;
}

void ScrollView::visit(Renderer* renderer, const DrawState& parentState)
{
    if (!isVisible()) {
        return;
    }
    if (renderer == nullptr) {
        Layer::visit(renderer, parentState);
        return;
    }
    DrawState state = childState(parentState);
    // The early returns come before this push, so each push meets its pop.
    renderer->pushClip(state.world.apply(Rect(Vec2::ZERO, m_viewSize)));
    Layer::visit(renderer, parentState);
    renderer->popClip();
}

}  // namespace engine
