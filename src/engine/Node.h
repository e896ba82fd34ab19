#pragma once

#include "engine/Geometry.h"
#include "engine/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Action;
class Renderer;
class Touch;

// What a node is drawn with: its full world transform (drawing units) and its displayed colour
// and opacity, after cascading from its parents.
struct DrawState {
    AffineTransform world;
    std::uint8_t opacity = 255;
    Color3B color = Color3B::WHITE;
    bool cascadeOpacity = false;
    bool cascadeColor = false;
    // This node or a parent changed since the last drawn frame.
    bool changed = false;
};

// The scene-graph node. Position is that of the anchor point in the parent's space (of the
// content's bottom left when the anchor does not count for position); rotation (degrees,
// clockwise), scale and skew pivot on the anchor. Children are kept in the order they were added
// and drawn by ascending z-order, ties in that order (later on top).
class Node : public Ref {
public:
    static Node* create();
    virtual bool init();

    // Tree. Adding a node that already has a parent is refused with a log line.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return m_children; }
    size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    // With clean-up, the removed subtree's actions and updates stop. Removing what is not a child
    // does nothing.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    // Drawing order among siblings changes; the order of adding (ties) does not.
    void reorderChild(Node* child, int localZOrder);
    // This node's children in drawing order.
    std::vector<Node*> getChildrenInDrawOrder() const;

    virtual void setLocalZOrder(int z);
    void setZOrder(int z) { setLocalZOrder(z); }
    int getLocalZOrder() const { return m_localZOrder; }
    int getZOrder() const { return m_localZOrder; }

    // Default -1.
    virtual void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }

    // Geometry.
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    // True: the position is that of the content's bottom left, whatever the anchor.
    virtual void ignoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }
    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The horizontal scale (both are the same unless set apart).
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    virtual void setRotation(float degrees);
    float getRotation() const { return m_rotation; }
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return m_skewX; }
    float getSkewY() const { return m_skewY; }
    // Hidden nodes are not drawn, their pre-draw hooks do not run and they get no touches.
    virtual void setVisible(bool visible);
    bool isVisible() const { return m_visible; }

    // Opacity 0..255 and colour. With cascading on, children show their own value times this
    // node's displayed one.
    virtual void setOpacity(std::uint8_t opacity);
    std::uint8_t getOpacity() const { return m_opacity; }
    std::uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return m_color; }
    Color3B getDisplayedColor() const;
    virtual void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    virtual void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return m_cascadeColor; }

    // Transforms and conversions. Node space has its origin at the content's bottom left.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same, with the node-space origin at the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content rectangle (0, 0, w, h) in the parent's space.
    Rect getBoundingBox() const;

    // Running = part of the running scene. The base entrance hook enters the children first;
    // the exit hook runs on detach.
    bool isRunning() const { return m_running; }
    virtual void onEnter();
    virtual void onExit();
    // Stops this subtree's actions and updates.
    virtual void cleanup();

    // Runs once each frame, before anything is drawn, for visible nodes, whether or not the frame
    // is drawn.
    virtual void onBeforeDraw() {}
    // Draws this node alone (not its children). The plain node draws nothing.
    virtual void draw(Renderer* renderer, const DrawState& state);
    // Without a renderer: the pre-draw hooks of this visible subtree, parents first. With one: draws
    // children below (z < 0), this node, children above, in order, calling no hook. With a renderer
    // that measures, each node instead compares what it would draw with what it drew last and
    // reports the pixels that differ to the director.
    virtual void visit(Renderer* renderer, const DrawState& parentState);

    // Actions. The node keeps what it runs; a node that is not running holds its actions.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // Per-frame update(dt), held while the node is not running.
    void scheduleUpdate();
    void unscheduleUpdate();
    bool isUpdateScheduled() const;
    virtual void update(float dt);

    // The class name for test output and logs.
    virtual std::string getDescription() const { return "Node"; }

protected:
    Node();
    ~Node() override;
    // The end of a plain create(): the new node auto-released once its init() succeeded, or, when
    // init() fails, the node freed and nothing returned.
    template <typename T>
    static T* finishCreate(T* node)
    {
        if (!static_cast<Node*>(node)->init()) {
            node->release();
            return nullptr;
        }
        node->autorelease();
        return node;
    }
    void sortChildrenIfNeeded() const;
    // Drawing state of this node given its parent's.
    DrawState childState(const DrawState& parentState) const;
    // What this node draws has changed: the next frame is drawn. Every setter that changes the
    // picture calls it; a node kind with drawn state of its own calls it from its setters too.
    void markChanged();

private:
    void detachChild(Node* child, size_t index, bool cleanup);
    // The pixels this subtree drew last are stale (it was hidden or removed).
    void forgetDrawn();
    // The measuring step of visit for this node alone.
    void measure(Renderer* renderer, const DrawState& state);
    void markTransformDirty()
    {
        m_transformDirty = true;
        markChanged();
    }

    // What this node drew in the last drawn frame: the frame pixels it covered, with which opacity
    // and colour, at which version of its own state. Read only while measuring.
    Rect m_drawnBounds;
    bool m_drawnShown = false;
    // The same for the whole visible subtree, so drawing can pass over subtrees away from the damage.
    Rect m_subtreeBounds;
    bool m_subtreeShown = false;
    std::uint8_t m_drawnOpacity = 0;
    Color3B m_drawnColor;
    unsigned long m_version = 0;
    unsigned long m_drawnVersion = 0;

    Node* m_parent = nullptr;
    std::vector<Node*> m_children;
    mutable std::vector<Node*> m_drawOrder;
    mutable bool m_drawOrderDirty = false;

    int m_localZOrder = 0;
    unsigned long m_orderOfArrival = 0;
    int m_tag = -1;
    std::string m_name;
    void* m_userData = nullptr;

    Vec2 m_position;
    Vec2 m_anchorPoint;
    bool m_ignoreAnchorPointForPosition = false;
    Size m_contentSize;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_rotation = 0.0f;
    float m_skewX = 0.0f;
    float m_skewY = 0.0f;
    bool m_visible = true;
    mutable AffineTransform m_transform;
    mutable bool m_transformDirty = true;

    std::uint8_t m_opacity = 255;
    Color3B m_color = Color3B::WHITE;
    bool m_cascadeOpacity = false;
    bool m_cascadeColor = false;

    bool m_running = false;
};

}  // namespace engine
