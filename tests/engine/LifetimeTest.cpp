// Nodes and actions that go away while the frame is still using them. Run under AddressSanitizer,
// these are the cases that would touch freed memory.
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/ActionManager.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;

namespace {

// Tells when it is freed, and runs a hook from its update or pre-draw step.
class Tracked : public Node {
public:
    // The flag may be null for a node whose end is of no interest. Otherwise it must outlive the
    // node, because the destructor writes to it.
    static Tracked* make(bool* freed)
    {
        auto* node = new Tracked();
        node->m_freed = freed;
        node->autorelease();
        return node;
    }
    ~Tracked() override
    {
        if (m_freed != nullptr) {
            *m_freed = true;
        }
    }
    void update(float) override
    {
        // Counted before the hook, since the hook may remove this very node.
        ++updates;
        if (onUpdate) {
            onUpdate();
        }
    }
    void onBeforeDraw() override
    {
        ++preDraws;
        if (onPreDraw) {
            onPreDraw();
        }
    }

    // Both hooks run while the frame is walking over the nodes, which is where removals are
    // hardest to get right.
    std::function<void()> onUpdate;
    std::function<void()> onPreDraw;
    int updates = 0;
    int preDraws = 0;

private:
    bool* m_freed = nullptr;
};

TEST(Lifetime, ACallFunctionThatReplacesTheSceneEndsItsSequenceAndFreesTheOldScene)
{
    TestDriver driver;
    // Set by the node directly under the old scene, whose end stands for the scene letting go of
    // its children.
    bool sceneFreed = false;
    bool nodeFreed = false;
    Tracked* root = Tracked::make(&sceneFreed);
    Scene* old = driver.scene();
    Tracked* node = Tracked::make(&nodeFreed);
    old->addChild(root);
    root->addChild(node);
    // A second action on the same node, still under way when the scene changes, so the action
    // manager has to drop it too.
    node->runAction(MoveTo::create(1.0f, Vec2(100, 0)));
    node->runAction(Sequence::create({
        DelayTime::create(0.1f),
        CallFunc::create([] { Director::getInstance()->replaceScene(Scene::create()); }),
        MoveTo::create(1.0f, Vec2(0, 100)),
    }));
    driver.step(3);
    // The old pointer is only compared here, never followed, as its scene may be gone.
    EXPECT_NE(driver.scene(), old);
    EXPECT_TRUE(nodeFreed);
    EXPECT_TRUE(sceneFreed);
    // Zero covers the plain move as well as the sequence, whose last move must not start once its
    // node is gone.
    EXPECT_EQ(driver.director()->getActionManager()->getNumberOfRunningActions(), 0u);
}

TEST(Lifetime, AnUpdateThatRemovesItselfAndALaterSiblingStopsBothUpdates)
{
    TestDriver driver;
    bool firstFreed = false;
    bool secondFreed = false;
    Tracked* first = driver.add(Tracked::make(&firstFreed));
    Tracked* second = driver.add(Tracked::make(&secondFreed));
    first->scheduleUpdate();
    second->scheduleUpdate();
    // A plain frame first, so that both updates are already running when the hook is set.
    driver.step();
    // The second node goes before its turn in this frame, then the first removes itself while its
    // own hook is still running, so it must live until the hook returns.
    first->onUpdate = [first, second] {
        second->removeFromParent();
        first->removeFromParent();
    };
    driver.step();
    EXPECT_TRUE(firstFreed);
    EXPECT_TRUE(secondFreed);
    // Further frames would show any update entry still pointing at a freed node.
    driver.step(2);
}

TEST(Lifetime, APreDrawHookThatRemovesALaterSiblingKeepsItFromBeingDrawn)
{
    TestDriver driver;
    bool laterFreed = false;
    Tracked* first = driver.add(Tracked::make(nullptr));
    Tracked* later = driver.add(Tracked::make(&laterFreed));
    later->addChild(Tracked::make(nullptr));
    int laterDraws = 0;
    later->onPreDraw = [&laterDraws] { ++laterDraws; };
    driver.step();
    EXPECT_EQ(laterDraws, 1);
    // The later node is next in line when it is removed, so its count must stay at 1.
    first->onPreDraw = [later] { later->removeFromParent(); };
    driver.step();
    EXPECT_TRUE(laterFreed);
    EXPECT_EQ(laterDraws, 1);
    // The same hook now replaces the whole scene in the middle of drawing it.
    first->onPreDraw = [] { Director::getInstance()->replaceScene(Scene::create()); };
    driver.step(2);
    EXPECT_EQ(driver.scene()->getChildrenCount(), 0u);
}

TEST(Lifetime, AKeptActionOutlivesItsNodeAndRunsAgainOnAnother)
{
    TestDriver driver;
    bool freed = false;
    RefPtr<Action> spin(RepeatForever::create(RotateBy::create(1.0f, 360.0f)));
    Tracked* first = driver.add(Tracked::make(&freed));
    first->runAction(spin.get());
    driver.step(2);
    first->removeFromParent();
    driver.step();
    ASSERT_TRUE(freed);
    // The action outlives its node, so its target must be cleared and not left pointing at freed
    // memory.
    EXPECT_EQ(spin->getTarget(), nullptr);
    Tracked* second = driver.add(Tracked::make(nullptr));
    second->runAction(spin.get());
    driver.step(5);
    // 90 of 360 degrees is a quarter of a second of spinning. The count starts anew on the second
    // node; time carried over from the first would turn it further.
    EXPECT_NEAR(second->getRotation(), 90.0f, 1e-3);
}

TEST(Lifetime, AutoreleasedObjectsGoAtFrameEndEvenWhenMadeWhileTheFrameFreesOthers)
{
    TestDriver driver;
    bool strayFreed = false;
    bool heldFreed = false;
    bool lateFreed = false;
    Tracked::make(&strayFreed);
    // Holding a reference keeps this node past the frame's end, unlike the stray one above.
    RefPtr<Tracked> held(Tracked::make(&heldFreed));
    // A node freed at frame end that makes another as it goes.
    struct Maker : public Node {
        bool* late = nullptr;
        // Adds a new autoreleased node while the frame's end is still freeing others. It has to go
        // in the same pass, as only one step follows.
        ~Maker() override { Tracked::make(late); }
    };
    auto* maker = new Maker();
    maker->late = &lateFreed;
    maker->autorelease();
    driver.step();
    EXPECT_TRUE(strayFreed);
    EXPECT_TRUE(lateFreed);
    EXPECT_FALSE(heldFreed);
    held.reset();
    // Dropping the last reference frees the node at once, without waiting for a frame.
    EXPECT_TRUE(heldFreed);
}

}  // namespace
