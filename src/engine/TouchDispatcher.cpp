/*
 * Routes one touch at a time, and key releases, to layers of the running scene. A touch's
 * beginning goes topmost first to the one-by-one layers, and those that claim it hear the rest of
 * it; unless a claimer swallows it, the all-at-once layers hear every phase too. Handlers may
 * change the scene while being called, so each pass works on a list of held references, checks
 * each layer again just before its call, and compares a touch number to notice that its touch is
 * over.
 */
#include "engine/TouchDispatcher.h"

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Touch.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace dispatch {

namespace {
// Depth first, in painting order: children with negative z, then the node itself, then the rest.
// With children at z -1, 0 and 2 the order is -1, node, 0, 2. A hidden node returns before its
// children are visited, which drops its whole subtree.
void collect(Node* node, bool includeHidden, std::vector<Layer*>& out)
{
    if (!includeHidden && !node->isVisible()) {
        return;
    }
    std::vector<Node*> children = node->getChildrenInDrawOrder();
    size_t i = 0;
    // Relies on the children being sorted by z; the index carries on into the second loop, so no
    // child is visited twice.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        collect(children[i], includeHidden, out);
    }
    if (auto* layer = dynamic_cast<Layer*>(node)) {
        out.push_back(layer);
    }
    for (; i < children.size(); ++i) {
        collect(children[i], includeHidden, out);
    }
}
}  // namespace

std::vector<Layer*> layersInDrawOrder(Node* root, bool includeHidden)
{
    std::vector<Layer*> out;
    if (root != nullptr) {
        collect(root, includeHidden, out);
    }
    return out;
}

// Holds the node and its ancestors up to the root for as long as the caller keeps the vector.
// Holding the node alone would let a handler destroy the parents it is still being called through.
std::vector<RefPtr<Node>> keepAlive(Node* node)
{
    std::vector<RefPtr<Node>> chain;
    for (Node* n = node; n != nullptr; n = n->getParent()) {
        chain.emplace_back(n);
    }
    return chain;
}

// A visible node under a hidden ancestor is not on the screen, so the whole chain of parents is
// checked.
bool isReachable(const Node* node)
{
    if (!node->isRunning()) {
        return false;
    }
    for (const Node* n = node; n != nullptr; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return true;
}

}  // namespace dispatch

namespace {
// Draw order walked backwards, so the layer painted last is asked first. The references keep
// listed layers valid even if an earlier handler removes them from the scene.
std::vector<RefPtr<Layer>> handlersTopmostFirst(Touch::DispatchMode mode)
{
    std::vector<RefPtr<Layer>> out;
    std::vector<Layer*> layers = dispatch::layersInDrawOrder(Director::getInstance()->getRunningScene());
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if ((*it)->isTouchEnabled() && (*it)->getTouchMode() == mode && (*it)->isRunning()) {
            out.emplace_back(*it);
        }
    }
    return out;
}

// The list was made before any handler ran; one of them may since have hidden this layer, switched
// off its touch or changed its mode.
bool stillWants(Layer* layer, Touch::DispatchMode mode)
{
    return layer->isTouchEnabled() && layer->getTouchMode() == mode && dispatch::isReachable(layer);
}
}  // namespace

TouchDispatcher::TouchDispatcher() = default;

std::int64_t TouchDispatcher::now()
{
    // Rounds to the nearest millisecond: 0.0166 seconds gives 17.
    return std::llround(Director::getInstance()->getTotalTime() * 1000.0);
}
TouchDispatcher::~TouchDispatcher() = default;

bool TouchDispatcher::touchBegan(int id, const Vec2& location)
{
    if (m_touch != nullptr) {
        return false;
    }
    m_touch = std::make_shared<Touch>(id, location, now());
    m_claimers.clear();
    m_swallowed = false;
    // Held here, so a handler that ends the touch (by replacing the scene) leaves it valid for the
    // rest of its own call; nobody hears it after that.
    const std::shared_ptr<Touch> touch = m_touch;
    // Any later beginning, end or reset changes the counter, so a mismatch after a callback means
    // this touch is no longer the current one.
    const unsigned long touchNumber = ++m_touchNumber;
    Event event(Event::Type::TOUCH_BEGAN);
    bool taken = false;
    for (RefPtr<Layer>& layer : handlersTopmostFirst(Touch::DispatchMode::ONE_BY_ONE)) {
        if (!stillWants(layer.get(), Touch::DispatchMode::ONE_BY_ONE)) {
            continue;
        }
        auto keep = dispatch::keepAlive(layer.get());
        const bool claimed = layer->onTouchBegan(touch.get(), &event);
        taken = taken || claimed;
        // The handler may have replaced the scene, which ends the touch: nobody holds it then.
        if (m_touchNumber != touchNumber) {
            // Returns before the claim is stored; otherwise this layer would land among the
            // claimers of a newer touch or of none.
            return taken;
        }
        if (claimed) {
            m_claimers.push_back(layer);
            if (layer->isSwallowsTouches()) {
                m_swallowed = true;
                // Swallowing hides the touch from the one-by-one layers below and, through the
                // flag, from all the all-at-once layers. A claimer that does not swallow lets the
                // search go on, so several layers can hold the same touch.
                break;
            }
        }
    }
    if (!m_swallowed) {
        std::vector<Touch*> touches{touch.get()};
        for (RefPtr<Layer>& layer : handlersTopmostFirst(Touch::DispatchMode::ALL_AT_ONCE)) {
            if (m_touchNumber != touchNumber) {
                break;
            }
            if (!stillWants(layer.get(), Touch::DispatchMode::ALL_AT_ONCE)) {
                continue;
            }
            auto keep = dispatch::keepAlive(layer.get());
            layer->onTouchesBegan(touches, &event);
            // Being called is enough here: these handlers return no answer, so one of them makes
            // the touch count as taken.
            taken = true;
        }
    }
    return taken;
}

void TouchDispatcher::touchMoved(int id, const Vec2& location)
{
    deliver(Phase::MOVED, id, location);
}

void TouchDispatcher::touchEnded(int id, const Vec2& location)
{
    deliver(Phase::ENDED, id, location);
}

void TouchDispatcher::touchCancelled(int id, const Vec2& location)
{
    deliver(Phase::CANCELLED, id, location);
}

void TouchDispatcher::deliver(Phase phase, int id, const Vec2& location)
{
    if (m_touch == nullptr || m_touch->getID() != id) {
        return;
    }
    // The touch and the claim list live on the stack, so a handler may start a new touch state.
    // A handler that ends the touch (by replacing the scene) is the last to hear it.
    const std::shared_ptr<Touch> touch = m_touch;
    std::vector<RefPtr<Layer>> claimers = m_claimers;
    bool swallowed = m_swallowed;
    Touch* current = touch.get();
    // Done for an end or cancel as well, so the handler sees the final location and time.
    current->moveTo(location, now());
    // State is cleared before the handlers run, so one of them can begin a new touch without being
    // refused. The swallowed flag may stay, as touchBegan sets it afresh.
    if (phase != Phase::MOVED) {
        m_touch.reset();
        m_claimers.clear();
        ++m_touchNumber;
    }
    // Read after the increment above, so the end being delivered does not look like an
    // interruption.
    const unsigned long touchNumber = m_touchNumber;
    Event event(phase == Phase::MOVED   ? Event::Type::TOUCH_MOVED
                : phase == Phase::ENDED ? Event::Type::TOUCH_ENDED
                                        : Event::Type::TOUCH_CANCELLED);
    for (RefPtr<Layer>& layer : claimers) {
        if (m_touchNumber != touchNumber) {
            return;
        }
        // Visibility and mode are not checked for claimers: a layer hidden during its own touch
        // still hears the end of it and can undo its pressed state.
        if (!layer->isTouchEnabled() || !layer->isRunning()) {
            continue;
        }
        auto keep = dispatch::keepAlive(layer.get());
        switch (phase) {
        case Phase::MOVED: layer->onTouchMoved(current, &event); break;
        case Phase::ENDED: layer->onTouchEnded(current, &event); break;
        case Phase::CANCELLED: layer->onTouchCancelled(current, &event); break;
        }
    }
    if (swallowed || m_touchNumber != touchNumber) {
        return;
    }
    std::vector<Touch*> touches{current};
    // Gathered anew for each phase, so a layer that was enabled during the touch can get a move or
    // end without having had the beginning.
    for (RefPtr<Layer>& layer : handlersTopmostFirst(Touch::DispatchMode::ALL_AT_ONCE)) {
        if (m_touchNumber != touchNumber) {
            return;
        }
        if (!stillWants(layer.get(), Touch::DispatchMode::ALL_AT_ONCE)) {
            continue;
        }
        auto keep = dispatch::keepAlive(layer.get());
        switch (phase) {
        case Phase::MOVED: layer->onTouchesMoved(touches, &event); break;
        case Phase::ENDED: layer->onTouchesEnded(touches, &event); break;
        case Phase::CANCELLED: layer->onTouchesCancelled(touches, &event); break;
        }
    }
}

std::vector<Layer*> TouchDispatcher::getClaimers() const
{
    std::vector<Layer*> out;
    for (const RefPtr<Layer>& layer : m_claimers) {
        out.push_back(layer.get());
    }
    return out;
}

void TouchDispatcher::reset()
{
    // Tells a dispatch still on the stack to stop after the current handler; clearing the pointer
    // alone would not reach its local copy.
    ++m_touchNumber;
    m_touch.reset();
    m_claimers.clear();
    m_swallowed = false;
}

void KeyDispatcher::keyReleased(int keyCode)
{
    std::vector<Layer*> layers = dispatch::layersInDrawOrder(Director::getInstance()->getRunningScene(), true);
    std::vector<RefPtr<Layer>> handlers;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if ((*it)->isKeyboardEnabled()) {
            handlers.emplace_back(*it);
        }
    }
    Event event(Event::Type::KEY_RELEASED);
    // Nothing swallows a key: one release reaches every listed layer that is still running with
    // its keyboard on when its turn comes.
    for (RefPtr<Layer>& layer : handlers) {
        if (layer->isKeyboardEnabled() && layer->isRunning()) {
            auto keep = dispatch::keepAlive(layer.get());
            layer->onKeyReleased(keyCode, &event);
        }
    }
}

}  // namespace engine
