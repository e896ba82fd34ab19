#pragma once

#include "engine/Geometry.h"
#include "engine/Ref.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Layer;
class Node;
class Touch;

// Delivers one touch at a time to the layers of the running scene (see Layer). A touch that
// begins while another is down is ignored. Every handler, its ancestors included, is kept alive
// until its callback returns, so a popup may remove itself from inside its own click.
class TouchDispatcher {
public:
    TouchDispatcher();
    ~TouchDispatcher();

    // Window points in drawing units. Began answers whether any handler took the touch.
    bool touchBegan(int id, const Vec2& location);
    void touchMoved(int id, const Vec2& location);
    void touchEnded(int id, const Vec2& location);
    void touchCancelled(int id, const Vec2& location);

    bool isTouchActive() const { return m_touch != nullptr; }
    // The clock touches are stamped with: the time the frame loop has stepped through, in
    // milliseconds. Tests move it by stepping frames; the windowed loop steps in real time.
    static std::int64_t now();
    // The layers that claimed the current touch, topmost first.
    std::vector<Layer*> getClaimers() const;
    void reset();

private:
    enum class Phase { MOVED, ENDED, CANCELLED };
    void deliver(Phase phase, int id, const Vec2& location);

    // Shared with the dispatch in progress, which keeps it while a handler ends it.
    std::shared_ptr<Touch> m_touch;
    std::vector<RefPtr<Layer>> m_claimers;
    bool m_swallowed = false;
    // Counts touches begun and ended (a reset ends one), so a dispatch sees that its touch is over.
    unsigned long m_touchNumber = 0;
};

// Key releases to every running layer with the keyboard on, topmost first, hidden ones included:
// hiding a layer takes it off the screen and out of touch, not out of hearing the back key.
class KeyDispatcher {
public:
    void keyReleased(int keyCode);
};

// The layers of a subtree in drawing order (hidden subtrees left out unless asked for), and the
// keep-alive chain.
namespace dispatch {
std::vector<Layer*> layersInDrawOrder(Node* root, bool includeHidden = false);
std::vector<RefPtr<Node>> keepAlive(Node* node);
bool isReachable(const Node* node);
}  // namespace dispatch

}  // namespace engine
