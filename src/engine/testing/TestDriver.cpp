/*
 * Plays the part of the window loop for tests: it sets up the shared Director offscreen, steps its
 * frames by hand and passes input straight to its dispatchers. Since all drivers work on that one
 * Director, the constructor and destructor both reset it, and two drivers alive at once would
 * disturb each other. Node searches share walk, and input runs at once, without stepping a frame.
 */
#include "engine/testing/TestDriver.h"

#include "engine/Application.h"
#include "engine/AutoreleasePool.h"
#include "engine/Renderer.h"
#include "engine/TextInputTarget.h"
#include "engine/TouchDispatcher.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace engine {

TestDriver::TestDriver(const Size& winSize, const Size& frameSize)
{
    Director* d = Director::getInstance();
    // Reset comes first, so sizes and scene are set on a cleared director. The empty scene at the
    // end gives add() something to add to before runScene is called.
    d->reset();
    Application::clearOpenedUrls();
    d->setWinSize(winSize);
    // Unless both frame sides are positive, one drawing unit is one pixel.
    Size frame = (frameSize.width > 0.0f && frameSize.height > 0.0f) ? frameSize : winSize;
    d->initOffscreen(frame);
    d->setAnimationInterval(0.05);
    d->runWithScene(Scene::create());
}

TestDriver::~TestDriver()
{
    Director::getInstance()->reset();
    // Cleared after the reset, so objects autoreleased while the scene comes down do not linger
    // into the next test.
    AutoreleasePool::getInstance()->clear();
}

Scene* TestDriver::runScene(Scene* scene)
{
    Director::getInstance()->replaceScene(scene);
    return scene;
}

void TestDriver::step(int frames)
{
    for (int i = 0; i < frames; ++i) {
        Director::getInstance()->step(m_dt);
    }
}

void TestDriver::stepFor(float seconds)
{
    // With the default dt, 0.35 gives 7 frames, while 0.02 is 0.4 of a frame and steps none. The
    // frame length must not be zero.
    step(static_cast<int>(std::lround(seconds / m_dt)));
}

bool TestDriver::touchBegan(const Vec2& point)
{
    return Director::getInstance()->getTouchDispatcher()->touchBegan(0, point);
}

void TestDriver::touchMoved(const Vec2& point)
{
    Director::getInstance()->getTouchDispatcher()->touchMoved(0, point);
}

void TestDriver::touchEnded(const Vec2& point)
{
    Director::getInstance()->getTouchDispatcher()->touchEnded(0, point);
}

bool TestDriver::wheel(const Vec2& point, float lines)
{
    return Director::getInstance()->scrollWheelAt(point, lines);
}

void TestDriver::touchCancelled(const Vec2& point)
{
    Director::getInstance()->getTouchDispatcher()->touchCancelled(0, point);
}

bool TestDriver::tap(const Vec2& point)
{
    bool taken = touchBegan(point);
    // Sent even when nothing took the touch, so the dispatcher is not left with one that is still
    // down.
    touchEnded(point);
    return taken;
}

bool TestDriver::tapNode(const Node* node)
{
    // True means that some handler took the tap, not that this node did: whatever claims touches
    // at that point gets it.
    return node != nullptr && tap(worldCentre(node));
}

void TestDriver::drag(const Vec2& from, const Vec2& to, int moves)
{
    touchBegan(from);
    for (int i = 1; i <= moves; ++i) {
        // From x 0 to 100 in 4 moves gives 25, 50, 75 and 100, so the last move already lies at
        // the end point. With moves at 0 the loop is skipped and only began and ended are sent.
        touchMoved(from.lerp(to, static_cast<float>(i) / static_cast<float>(moves)));
    }
    touchEnded(to);
}

void TestDriver::keyRelease(int keyCode)
{
    Director::getInstance()->getKeyDispatcher()->keyReleased(keyCode);
}

void TestDriver::typeText(const std::string& utf8)
{
    // One character at a time, as a keyboard sends them.
    for (size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the character's length: 0xC3 shifted right by 5 is 0x6, so 2 bytes;
        // 0xE2 shifted by 4 is 0xE, so 3. The text must be valid UTF-8, as continuation bytes are
        // not checked.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
        // Looked up for each character, because handling one may end the editing; characters
        // without a target are dropped.
        if (TextInputTarget* target = Director::getInstance()->getTextInputTarget()) {
            target->insertText(utf8.substr(i, n));
        }
        i += n;
    }
}

void TestDriver::pressDelete(int times)
{
    for (int i = 0; i < times; ++i) {
        if (TextInputTarget* target = Director::getInstance()->getTextInputTarget()) {
            target->deleteBackward();
        }
    }
}

void TestDriver::pressReturn()
{
    if (TextInputTarget* target = Director::getInstance()->getTextInputTarget()) {
        target->insertReturn();
    }
}

void TestDriver::walk(Node* root, const std::function<void(Node*)>& visit) const
{
    if (root == nullptr) {
        return;
    }
    visit(root);
    // Copied after the visit, so children it added are walked too, and a later change to the list
    // does not upset the loop. The pointers are not retained: visit must not destroy a node still
    // to be walked.
    std::vector<Node*> children = root->getChildren();
    for (Node* child : children) {
        walk(child, visit);
    }
}

Node* TestDriver::find(const std::function<bool(Node*)>& predicate, Node* root) const
{
    Node* found = nullptr;
    walk(root != nullptr ? root : scene(), [&](Node* n) {
        // The walk cannot stop early, so this test keeps the first match and spares the predicate
        // further calls.
        if (found == nullptr && predicate(n)) {
            found = n;
        }
    });
    return found;
}

Node* TestDriver::findByTag(int tag, Node* root) const
{
    Node* start = root != nullptr ? root : scene();
    // The starting node itself is left out, unlike in findByName, which may return its root.
    return find([start, tag](Node* n) { return n != start && n->getTag() == tag; }, start);
}

Node* TestDriver::findByName(const std::string& name, Node* root) const
{
    return find([&name](Node* n) { return n->getName() == name; }, root);
}

Vec2 TestDriver::worldCentre(const Node* node)
{
    const Size& s = node->getContentSize();
    // Node space starts at the content's bottom left whatever the anchor, so a 200 by 100 node
    // gives (100, 50) before the transform.
    return node->convertToWorldSpace(Vec2(s.width / 2.0f, s.height / 2.0f));
}

std::string TestDriver::dumpTree(Node* root) const
{
    std::ostringstream out;
    std::function<void(Node*, int)> dump = [&](Node* n, int depth) {
        char line[256];
        // Lines longer than the buffer are cut short, not overrun. The temporary strings behind
        // c_str() live until the call returns.
        std::snprintf(line, sizeof line,
                      "%*s%s tag=%d z=%d pos=(%.1f,%.1f) size=(%.1f,%.1f) scale=(%.2f,%.2f) rot=%.1f op=%d%s%s",
                      depth * 2, "", n->getDescription().c_str(), n->getTag(), n->getLocalZOrder(),
                      n->getPositionX(), n->getPositionY(), n->getContentSize().width, n->getContentSize().height,
                      n->getScaleX(), n->getScaleY(), n->getRotation(), n->getOpacity(),
                      n->isVisible() ? "" : " hidden", n->getName().empty() ? "" : (" name=" + n->getName()).c_str());
        out << line << '\n';
        for (Node* child : n->getChildren()) {
            dump(child, depth + 1);
        }
    };
    Node* start = root != nullptr ? root : scene();
    if (start != nullptr) {
        dump(start, 0);
    }
    return out.str();
}

Color4B TestDriver::pixelAt(const Vec2& windowPoint) const
{
    Vec2 px = Director::getInstance()->convertToPixels(windowPoint);
    // Floor, not a plain cast, which would turn -0.5 into pixel 0 inside the frame.
    return Director::getInstance()->readPixel(static_cast<int>(std::floor(px.x)), static_cast<int>(std::floor(px.y)));
}

TestDriver::Frame TestDriver::captureFrame() const
{
    Frame frame;
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (renderer == nullptr) {
        return frame;
    }
    frame.rgba = renderer->readFrame();
    // Without pixels the size stays 0 by 0, so Frame::at answers transparent black everywhere
    // instead of reading an empty buffer.
    if (!frame.rgba.empty()) {
        frame.width = renderer->getPixelsWide();
        frame.height = renderer->getPixelsHigh();
    }
    return frame;
}

Color4B TestDriver::Frame::at(int px, int py) const
{
    if (px < 0 || py < 0 || px >= width || py >= height) {
        return Color4B(0, 0, 0, 0);
    }
    // Four bytes a pixel, row by row: in a frame 10 wide, (3, 2) starts at byte (2 * 10 + 3) * 4 =
    // 92.
    const std::uint8_t* p = rgba.data() + (static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)) * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

bool TestDriver::saveScreenshot(const std::string& path) const
{
    return Director::getInstance()->saveScreenshot(path);
}

}  // namespace engine
