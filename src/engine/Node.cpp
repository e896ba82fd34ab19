/*
 * Keeps the scene tree, computes each node's transform, and finds and draws the parts of the
 * picture that changed. Setters raise a version number and ask the director for a redraw. A frame
 * then takes visit through the tree without a renderer to run hooks, with a measuring renderer to
 * report damaged areas, and with a drawing one to paint. Drawing relies on the bounds the
 * measuring pass stored, so that pass has to come first. Parents hold a reference to each child,
 * while the link back to the parent is a plain pointer that must be cleared when the child leaves.
 */
#include "engine/Node.h"

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Shared by all nodes and raised on each successful add, so a child that is removed and added
// again counts as the newest among siblings of equal z-order.
unsigned long g_nextOrderOfArrival = 1;

float radians(float degrees)
{
    return degrees * static_cast<float>(M_PI) / 180.0f;
}
}  // namespace

Node* Node::create()
{
    return finishCreate(new Node());
}

Node::Node() = default;

Node::~Node()
{
    // Actions and updates are dropped first, so that neither manager keeps an entry for a node
    // that is gone. Children may outlive this node through other references, so their parent
    // pointer is cleared before the release. No exit or cleanup hook runs from here.
    Director* director = Director::getInstance();
    director->getActionManager()->removeAllActionsFromTarget(this);
    director->getScheduler()->unscheduleUpdate(this);
    for (Node* child : m_children) {
        child->m_parent = nullptr;
        child->release();
    }
}

bool Node::init()
{
    return true;
}

void Node::addChild(Node* child)
{
    // The null test comes before the child's own z-order and tag are read, so a null child still
    // reaches the full overload, which logs it and returns.
    addChild(child, child != nullptr ? child->m_localZOrder : 0, child != nullptr ? child->m_tag : -1);
}

void Node::addChild(Node* child, int localZOrder)
{
    addChild(child, localZOrder, child != nullptr ? child->m_tag : -1);
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    if (child == nullptr) {
        log("engine: addChild given no node");
        return;
    }
    // A node sits in at most one child list. The single retain below and the single release on
    // removal depend on that.
    if (child->m_parent != nullptr || child == this) {
        log("engine: addChild refused, the %s already has a parent", child->getDescription().c_str());
        return;
    }
    child->retain();
    m_children.push_back(child);
    child->m_parent = this;
    child->m_localZOrder = localZOrder;
    child->m_tag = tag;
    child->m_orderOfArrival = g_nextOrderOfArrival++;
    m_drawOrderDirty = true;
    // The new subtree is measured as never drawn; nothing else of this node changed.
    Director::getInstance()->requestRedraw();
    // This comes last so that the entrance hook sees the child fully linked. If this node is not
    // running yet, its own onEnter will enter the child later.
    if (m_running) {
        child->onEnter();
    }
}

Node* Node::getChildByTag(int tag) const
{
    for (Node* child : m_children) {
        if (child->m_tag == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    for (Node* child : m_children) {
        if (child->m_name == name) {
            return child;
        }
    }
    return nullptr;
}

void Node::detachChild(Node* child, size_t index, bool cleanup)
{
    // Keep the child alive through its exit hook even if that drops other references.
    RefPtr<Node> keep(child);
    // The hooks run while the child is still linked, so they can reach its parent. They may also
    // change the child list, which is why the index is checked again afterwards.
    if (m_running) {
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    // If the child was at index 2 and a hook removed the one at index 0, index 2 now holds another
    // node or none, and the child has to be looked up again.
    if (index < m_children.size() && m_children[index] == child) {
        m_children.erase(m_children.begin() + static_cast<long>(index));
    } else {
        auto it = std::find(m_children.begin(), m_children.end(), child);
        // A hook has already removed the child, and that inner call released the list's reference.
        // Going on would release it twice.
        if (it == m_children.end()) {
            return;
        }
        m_children.erase(it);
    }
    child->m_parent = nullptr;
    // A removed node is not visited again, so the measuring pass could not report the pixels it
    // leaves behind. They are reported here instead.
    child->forgetDrawn();
    m_drawOrderDirty = true;
    Director::getInstance()->requestRedraw();
    child->release();
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (child == nullptr) {
        return;
    }
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) {
        return;
    }
    detachChild(child, static_cast<size_t>(it - m_children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    removeChild(getChildByTag(tag), cleanup);
}

void Node::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    // Each removal changes m_children, so the loop walks a copy, with references that keep the
    // pointers valid if a hook frees a node. A child that a hook has already removed is no longer
    // found by removeChild and is skipped.
    std::vector<Node*> children = m_children;
    std::vector<RefPtr<Node>> keep(children.begin(), children.end());
    for (Node* child : children) {
        removeChild(child, cleanup);
    }
}

void Node::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (m_parent != nullptr) {
        m_parent->removeChild(this, cleanup);
    }
}

void Node::reorderChild(Node* child, int localZOrder)
{
    if (child == nullptr || child->m_parent != this) {
        return;
    }
    child->setLocalZOrder(localZOrder);
}

void Node::setLocalZOrder(int z)
{
    if (m_localZOrder == z) {
        return;
    }
    m_localZOrder = z;
    // The parent must sort again, and the version bump makes this node's area count as damaged
    // even though its bounds, colour and opacity are the same. A node without a parent just stores
    // the value, which addChild(child) later uses.
    if (m_parent != nullptr) {
        m_parent->m_drawOrderDirty = true;
        markChanged();
    }
}

void Node::sortChildrenIfNeeded() const
{
    // The sorted list is a cache beside m_children, which itself keeps the order of adding. For
    // z-orders 0, -1, 0 with arrivals 5, 6, 7 the drawing order is 6, 5, 7. The cache holds no
    // references, so every change to the child list has to set the dirty flag.
    if (!m_drawOrderDirty && m_drawOrder.size() == m_children.size()) {
        return;
    }
    m_drawOrder = m_children;
    std::stable_sort(m_drawOrder.begin(), m_drawOrder.end(), [](const Node* a, const Node* b) {
        if (a->m_localZOrder != b->m_localZOrder) {
            return a->m_localZOrder < b->m_localZOrder;
        }
        return a->m_orderOfArrival < b->m_orderOfArrival;
    });
    m_drawOrderDirty = false;
}

std::vector<Node*> Node::getChildrenInDrawOrder() const
{
    sortChildrenIfNeeded();
    return m_drawOrder;
}

void Node::setPosition(const Vec2& position)
{
    // An unchanged value returns early here and in the other setters, so setting the same value
    // each frame causes no redraw.
    if (m_position == position) {
        return;
    }
    m_position = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor)
{
    if (m_anchorPoint == anchor) {
        return;
    }
    m_anchorPoint = anchor;
    markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const
{
    // The anchor is a fraction of the content size: (0.5, 0.5) of a 100 x 40 node gives (50, 20).
    return {m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height};
}

void Node::ignoreAnchorPointForPosition(bool ignore)
{
    if (m_ignoreAnchorPointForPosition == ignore) {
        return;
    }
    m_ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size)
{
    if (m_contentSize == size) {
        return;
    }
    m_contentSize = size;
    // The size feeds the anchor offset, so a resize can shift the node's origin within its parent.
    // Only this node's own matrix is cached, so descendants need no marking.
    markTransformDirty();
}

void Node::setScale(float scale)
{
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY)
{
    if (m_scaleX == scaleX && m_scaleY == scaleY) {
        return;
    }
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX)
{
    if (m_scaleX == scaleX) {
        return;
    }
    m_scaleX = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY)
{
    if (m_scaleY == scaleY) {
        return;
    }
    m_scaleY = scaleY;
    markTransformDirty();
}

void Node::setRotation(float degrees)
{
    if (m_rotation == degrees) {
        return;
    }
    m_rotation = degrees;
    markTransformDirty();
}

void Node::setSkewX(float degrees)
{
    if (m_skewX == degrees) {
        return;
    }
    m_skewX = degrees;
    markTransformDirty();
}

void Node::setSkewY(float degrees)
{
    if (m_skewY == degrees) {
        return;
    }
    m_skewY = degrees;
    markTransformDirty();
}

void Node::setVisible(bool visible)
{
    if (m_visible != visible) {
        m_visible = visible;
        markChanged();
        // visit returns at once for a hidden node, so the area it covered is reported now. When it
        // is shown again, the measuring pass finds nothing drawn before and reports the new area.
        if (!visible) {
            forgetDrawn();
        }
    }
}

void Node::setOpacity(std::uint8_t opacity)
{
    if (m_opacity != opacity) {
        m_opacity = opacity;
        markChanged();
    }
}

void Node::setColor(const Color3B& color)
{
    if (!(m_color == color)) {
        m_color = color;
        markChanged();
    }
}

void Node::setCascadeOpacityEnabled(bool enabled)
{
    if (m_cascadeOpacity != enabled) {
        m_cascadeOpacity = enabled;
        // This changes how the children look, not this node. Raising this node's version is
        // enough, because visit passes the changed state down to them.
        markChanged();
    }
}

void Node::setCascadeColorEnabled(bool enabled)
{
    if (m_cascadeColor != enabled) {
        m_cascadeColor = enabled;
        markChanged();
    }
}

void Node::markChanged()
{
    ++m_version;
    Director::getInstance()->requestRedraw();
}

void Node::forgetDrawn()
{
    // Clearing the flag means each drawn area is reported once, even if a node is first hidden and
    // then removed.
    if (m_drawnShown) {
        Director::getInstance()->addDamage(m_drawnBounds);
        m_drawnShown = false;
    }
    for (Node* child : m_children) {
        child->forgetDrawn();
    }
}

void Node::measure(Renderer* renderer, const DrawState& state)
{
    // The result of this first call is dropped, so that the second one covers only what this
    // node's draw adds.
    renderer->takeMeasuredBounds();
    draw(renderer, state);
    const Rect bounds = renderer->takeMeasuredBounds();
    const bool shown = bounds.size.width > 0.0f && bounds.size.height > 0.0f;
    // Equal bounds are not enough, since a new picture or colour can cover the same pixels. A node
    // that drew nothing before and draws nothing now has no bounds to compare.
    const bool same = shown == m_drawnShown && !state.changed &&
                      (!shown || (bounds == m_drawnBounds && state.opacity == m_drawnOpacity &&
                                  state.color == m_drawnColor));
    if (same) {
        return;
    }
    Director* director = Director::getInstance();
    // Both the old and the new area are damaged: a node moving from x 0..10 to x 20..30 must be
    // erased from the first and painted in the second.
    if (m_drawnShown) {
        director->addDamage(m_drawnBounds);
    }
    if (shown) {
        director->addDamage(bounds);
    }
    m_drawnBounds = bounds;
    m_drawnShown = shown;
    m_drawnOpacity = state.opacity;
    m_drawnColor = state.color;
}

std::uint8_t Node::getDisplayedOpacity() const
{
    if (m_parent != nullptr && m_parent->m_cascadeOpacity) {
        // The product is computed as int and rounded down: opacity 128 under a displayed 128 gives
        // 16384 / 255 = 64. The climb ends at the first parent that does not cascade.
        return static_cast<std::uint8_t>(m_opacity * m_parent->getDisplayedOpacity() / 255);
    }
    return m_opacity;
}

Color3B Node::getDisplayedColor() const
{
    if (m_parent != nullptr && m_parent->m_cascadeColor) {
        Color3B p = m_parent->getDisplayedColor();
        return {static_cast<std::uint8_t>(m_color.r * p.r / 255), static_cast<std::uint8_t>(m_color.g * p.g / 255),
                static_cast<std::uint8_t>(m_color.b * p.b / 255)};
    }
    return m_color;
}

AffineTransform Node::getNodeToParentTransform() const
{
    if (!m_transformDirty) {
        return m_transform;
    }
    Vec2 anchor = getAnchorPointInPoints();
    Vec2 position = m_position;
    if (m_ignoreAnchorPointForPosition) {
        // Adding the anchor offset cancels the shift to the anchor below, so an unscaled,
        // unrotated node has its bottom left exactly at its position, while scale and rotation
        // still pivot on the anchor.
        position += anchor;
    }
    // Points go: anchor to the origin, skew, scale, rotate (clockwise), then to the position.
    AffineTransform t(1, 0, 0, 1, -anchor.x, -anchor.y);
    if (m_skewX != 0.0f || m_skewY != 0.0f) {
        t = t.concat(AffineTransform(1, std::tan(radians(m_skewY)), std::tan(radians(m_skewX)), 1, 0, 0));
    }
    // With anchor offset (50, 20), scale 2 and position (200, 100), the node's (0, 0) goes to
    // (-50, -20), then (-100, -40), and ends at (100, 60).
    t = t.concat(AffineTransform(m_scaleX, 0, 0, m_scaleY, 0, 0));
    if (m_rotation != 0.0f) {
        // Positive angles in this matrix turn counter-clockwise with y pointing up, so the sign is
        // flipped. At 90 degrees c is 0 and s is -1, and (1, 0) goes to (0, -1), a clockwise turn.
        float r = -radians(m_rotation);
        float c = std::cos(r);
        float s = std::sin(r);
        t = t.concat(AffineTransform(c, s, -s, c, 0, 0));
    }
    t = t.concat(AffineTransform(1, 0, 0, 1, position.x, position.y));
    m_transform = t;
    m_transformDirty = false;
    return m_transform;
}

AffineTransform Node::getParentToNodeTransform() const
{
    return getNodeToParentTransform().invert();
}

AffineTransform Node::getNodeToWorldTransform() const
{
    AffineTransform t = getNodeToParentTransform();
    // Each parent's matrix is applied after those below it. The result is not cached, so every
    // conversion to or from world space walks up to the root.
    for (const Node* p = m_parent; p != nullptr; p = p->m_parent) {
        t = t.concat(p->getNodeToParentTransform());
    }
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const
{
    return getNodeToWorldTransform().invert();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const
{
    return touch != nullptr ? convertToNodeSpace(touch->getLocation()) : Vec2::ZERO;
}

Rect Node::getBoundingBox() const
{
    // Only this node's content size counts; children reaching outside it do not enlarge the box.
    return getNodeToParentTransform().apply(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

void Node::onEnter()
{
    std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (RefPtr<Node>& child : children) {
        // An earlier child's hook may have moved this one elsewhere or entered it already, so both
        // are checked before entering it. The copied list keeps the nodes alive meanwhile.
        if (child->m_parent == this && !child->m_running) {
            child->onEnter();
        }
    }
    m_running = true;
}

void Node::onExit()
{
    // Cleared before the children exit, so a child added by one of their hooks is not entered into
    // a node that is leaving.
    m_running = false;
    std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (RefPtr<Node>& child : children) {
        if (child->m_parent == this && child->m_running) {
            child->onExit();
        }
    }
}

void Node::cleanup()
{
    // Nodes stay linked and their running flag is untouched; detachChild calls this after the exit
    // hook when clean-up was asked for.
    stopAllActions();
    unscheduleUpdate();
    std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (RefPtr<Node>& child : children) {
        child->cleanup();
    }
}

void Node::draw(Renderer*, const DrawState&) {}

DrawState Node::childState(const DrawState& parent) const
{
    DrawState s;
    // This gives the same values as getNodeToWorldTransform and the displayed getters, but from
    // the parent's finished state, so a walk down the tree does not climb back up at every node.
    // The changed flag is left false for visit to fill in.
    s.world = getNodeToParentTransform().concat(parent.world);
    s.opacity = parent.cascadeOpacity ? static_cast<std::uint8_t>(m_opacity * parent.opacity / 255) : m_opacity;
    if (parent.cascadeColor) {
        s.color = {static_cast<std::uint8_t>(m_color.r * parent.color.r / 255),
                   static_cast<std::uint8_t>(m_color.g * parent.color.g / 255),
                   static_cast<std::uint8_t>(m_color.b * parent.color.b / 255)};
    } else {
        s.color = m_color;
    }
    s.cascadeOpacity = m_cascadeOpacity;
    s.cascadeColor = m_cascadeColor;
    return s;
}

void Node::visit(Renderer* renderer, const DrawState& parentState)
{
    if (!m_visible) {
        return;
    }
    if (renderer == nullptr) {
        // The hook may remove this node from its parent, so a reference is held until the walk
        // below it is done.
        RefPtr<Node> keep(this);
        onBeforeDraw();
        // Visibility is tested again because the hook may just have hidden this node.
        if (!m_visible || m_children.empty()) {
            return;
        }
        sortChildrenIfNeeded();
        // A hook may add or remove children, so the walk holds its own list.
        std::vector<RefPtr<Node>> children(m_drawOrder.begin(), m_drawOrder.end());
        for (RefPtr<Node>& child : children) {
            // A child that an earlier hook detached or moved is still in the copied list and is
            // passed over.
            if (child->m_parent == this) {
                child->visit(nullptr, parentState);
            }
        }
        return;
    }
    const bool measuring = renderer->isMeasuring();
    // The whole subtree is skipped when nothing in it was shown or its combined bounds miss the
    // area being drawn.
    if (!measuring && (!m_subtreeShown || !renderer->reaches(m_subtreeBounds))) {
        return;
    }
    DrawState state = childState(parentState);
    if (measuring) {
        // A change anywhere above counts for this node too. The version is recorded only when
        // measured, so changes made while hidden stay pending until the node is visible again.
        state.changed = parentState.changed || m_version != m_drawnVersion;
        m_drawnVersion = m_version;
    }
    sortChildrenIfNeeded();
    // Drawing calls no hook, so nothing is added or removed while the children are walked.
    const std::vector<Node*>& children = m_drawOrder;
    // The index carries over between the two loops. With z-orders -1, 0, 3 the first loop visits
    // -1 and stops, this node is drawn, and the second loop visits 0 and 3.
    size_t i = 0;
    for (; i < children.size() && children[i]->m_localZOrder < 0; ++i) {
        children[i]->visit(renderer, state);
    }
    if (measuring) {
        measure(renderer, state);
    } else if (m_drawnShown && renderer->reaches(m_drawnBounds)) {
        // Just measured, so the bounds are this frame's.
        draw(renderer, state);
    }
    for (; i < children.size(); ++i) {
        children[i]->visit(renderer, state);
    }
    if (measuring) {
        m_subtreeShown = m_drawnShown;
        m_subtreeBounds = m_drawnBounds;
        for (const Node* child : children) {
            // A hidden child returned early from visit and still has its old subtree values, so
            // its visibility is checked here.
            if (child->m_visible && child->m_subtreeShown) {
                // When this node drew nothing itself, the first shown child's bounds replace its
                // empty ones. A union with an empty rectangle could stretch the area towards the
                // origin and make the skip test less useful.
                m_subtreeBounds = m_subtreeShown ? m_subtreeBounds.unionWithRect(child->m_subtreeBounds)
                                                 : child->m_subtreeBounds;
                m_subtreeShown = true;
            }
        }
    }
}

Action* Node::runAction(Action* action)
{
    if (action == nullptr) {
        return nullptr;
    }
    Director::getInstance()->getActionManager()->addAction(action, this);
    // The same action is handed back, so a caller can start it and keep the pointer for stopAction
    // in one expression.
    return action;
}

void Node::stopAllActions()
{
    Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    // Only the action is passed on, not this node, unlike stopActionByTag, which limits the search
    // to this node's actions.
    Director::getInstance()->getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    Director::getInstance()->getActionManager()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const
{
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const
{
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

void Node::scheduleUpdate()
{
    Director::getInstance()->getScheduler()->scheduleUpdate(this);
}

void Node::unscheduleUpdate()
{
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

bool Node::isUpdateScheduled() const
{
    return Director::getInstance()->getScheduler()->isScheduled(this);
}

void Node::update(float) {}

}  // namespace engine
