#pragma once

#include "engine/Layer.h"

namespace engine {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewDidZoom(ScrollView*) {}
};

// A clipped window of `viewSize` onto a larger container node, dragged by touch within bounds.
// Its position is its bottom left; its content size is the view size. The container's offset is
// where the container's origin lies in the view.
class ScrollView : public Layer {
public:
    enum class Direction { HORIZONTAL, VERTICAL, BOTH };

    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    virtual bool initWithViewSize(const Size& viewSize, Node* container);

    void setViewSize(const Size& size);
    Size getViewSize() const { return m_viewSize; }
    Node* getContainer() const { return m_container; }
    void setDirection(Direction direction) { m_direction = direction; }
    Direction getDirection() const { return m_direction; }
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return m_delegate; }

    // Kept within the bounds; tells the delegate when it changes.
    void setContentOffset(const Vec2& offset);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    bool isDragging() const { return m_dragging; }
    bool isTouchMoved() const { return m_touchMoved; }
    // Whether a window point lies in the visible window.
    bool isInView(const Vec2& worldPoint) const;
    // A turn of the mouse wheel: `lines` > 0 (away from the player) shows what lies above (or to
    // the left), as a drag downwards would.
    void scrollByWheel(float lines);
    // Units one line of the wheel moves the content.
    static constexpr float kWheelStep = 40.0f;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void visit(Renderer* renderer, const DrawState& parentState) override;
    std::string getDescription() const override { return "ScrollView"; }

protected:
    ScrollView() = default;
    // After the offset changed.
    virtual void onScrolled();
    // Units a touch must move before it counts as a drag.
    static constexpr float kDragThreshold = 5.0f;

    Node* m_container = nullptr;

private:
    Size m_viewSize;
    Direction m_direction = Direction::BOTH;
    ScrollViewDelegate* m_delegate = nullptr;
    bool m_dragging = false;
    bool m_touchMoved = false;
    Vec2 m_touchStart;
};

}  // namespace engine
