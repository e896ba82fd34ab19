#pragma once

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Touch.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// Drives the offscreen director for tests: makes a view and a running scene, steps frames of a
// fixed dt, injects input at window points (drawing units, origin bottom left), finds nodes and
// reads pixels. Its destructor resets the director, so every test starts clean.
//
//   TestDriver driver;                       // 1280 x 720 units and pixels
//   auto* sprite = driver.add(Sprite::create("cards/d1.png"));
//   sprite->runAction(MoveTo::create(0.7f, Vec2(100, 100)));
//   driver.stepFor(0.35f);                   // seven frames of 0.05 s
//   driver.tap(Vec2(640, 360));
class TestDriver {
public:
    explicit TestDriver(const Size& winSize = Size(1280.0f, 720.0f), const Size& frameSize = Size::ZERO);
    ~TestDriver();
    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

    Director* director() const { return Director::getInstance(); }
    Scene* scene() const { return Director::getInstance()->getRunningScene(); }
    // Replaces the running scene.
    Scene* runScene(Scene* scene);
    // Adds a node to the running scene and hands it back.
    template <typename T>
    T* add(T* node, int localZOrder = 0)
    {
        if (node != nullptr) {
            scene()->addChild(node, localZOrder);
        }
        return node;
    }

    // Frames of dt seconds (0.05 unless changed).
    void step(int frames = 1);
    // As many frames as fit in `seconds` (rounded to the nearest whole frame).
    void stepFor(float seconds);
    void setFrameDt(float dt) { m_dt = dt; }
    float getFrameDt() const { return m_dt; }

    // Touches, delivered at once (between frames). Began answers whether anything took it.
    bool touchBegan(const Vec2& point);
    void touchMoved(const Vec2& point);
    void touchEnded(const Vec2& point);
    void touchCancelled(const Vec2& point);
    // Began and ended at one point.
    bool tap(const Vec2& point);
    // A tap at the centre of the node's content, wherever it is drawn.
    bool tapNode(const Node* node);
    // Began at `from`, `moves` even steps to `to`, ended there.
    void drag(const Vec2& from, const Vec2& to, int moves = 4);
    void keyRelease(int keyCode = KEY_BACK);
    // The mouse wheel turned `lines` over a window point (see Director::scrollWheelAt).
    bool wheel(const Vec2& point, float lines);
    // Into the edit box being edited, if any.
    void typeText(const std::string& utf8);
    void pressDelete(int times = 1);
    void pressReturn();

    // Depth-first in the order children were added, from the running scene unless a root is given.
    Node* findByTag(int tag, Node* root = nullptr) const;
    Node* findByName(const std::string& name, Node* root = nullptr) const;
    Node* find(const std::function<bool(Node*)>& predicate, Node* root = nullptr) const;
    template <typename T>
    std::vector<T*> findAll(Node* root = nullptr) const
    {
        std::vector<T*> out;
        walk(root != nullptr ? root : scene(), [&out](Node* n) {
            if (auto* t = dynamic_cast<T*>(n)) {
                out.push_back(t);
            }
        });
        return out;
    }
    void walk(Node* root, const std::function<void(Node*)>& visit) const;
    // Where the centre of a node's content is in the window.
    static Vec2 worldCentre(const Node* node);
    // One line per node: class, tag, name, position, size, scale, rotation, opacity, visibility.
    std::string dumpTree(Node* root = nullptr) const;

    // The last drawn frame, at a window point (units, origin bottom left).
    Color4B pixelAt(const Vec2& windowPoint) const;
    // The last drawn frame as RGBA bytes, rows from the top, frame pixels.
    struct Frame {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
        Color4B at(int px, int py) const;
    };
    Frame captureFrame() const;
    bool saveScreenshot(const std::string& path) const;

    // Lines logged since the driver was made.
    LogCapture& log() { return m_log; }

private:
    float m_dt = 0.05f;
    LogCapture m_log;
};

}  // namespace engine
