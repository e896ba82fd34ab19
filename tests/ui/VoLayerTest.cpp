/*
 * Checks the entrance animations that VoLayer gives its registered nodes, and how VoScene asks its
 * children about ads. In the animation tests a node is registered first and the layer is added to
 * the running scene afterwards; that entrance puts the node in its starting state and starts its
 * action. The tests then step frames of chosen lengths, so that values can be read exactly where
 * one phase ends and the next begins.
 */
#include "UiTestSupport.h"

#include "engine/Layer.h"
#include "ui/VoLayer.h"
#include "ui/VoScene.h"

namespace {

using engine::Node;
using engine::Vec2;
using uitest::UiTest;

class VoLayerTest : public UiTest {
protected:
    // A layer with one registered child at `place`, not yet on screen.
    Node* makeChild(VoLayer* layer, const Vec2& place, VoLayer::AnimationType type)
    {
        Node* node = Node::create();
        node->setPosition(place);
        layer->addChild(node);
        layer->addAnimationToNode(node, type);
        return node;
    }

    // Runs a single frame of exactly dt seconds. The length stays set on the driver for later
    // steps.
    void stepOnce(float dt)
    {
        driver->setFrameDt(dt);
        driver->step(1);
    }
};

// With H at 720 the node rests at 180. It starts at -540, waits 0.375 s, rises in 0.3 s to 198,
// which is H / 40 too high, and drops back to 180 in 0.1 s.
TEST_F(VoLayerTest, SlideUpStartsOneWindowLowerWaitsOvershootsAndSettles)
{
    VoLayer* layer = VoLayer::create();
    Node* node = makeChild(layer, Vec2(100.0f, 0.25f * H), VoLayer::SlideUp);
    driver->add(layer);

    // Read before any frame has run: the entrance itself moves the node down, so it is never drawn
    // at its resting place first.
    EXPECT_FLOAT_EQ(node->getPositionY(), -0.75f * H);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);

    // Still waiting just before 0.375 s.
    stepOnce(0.35f);
    EXPECT_NEAR(node->getPositionY(), -0.75f * H, 0.01f);
    stepOnce(0.025f);
    EXPECT_NEAR(node->getPositionY(), -0.75f * H, 0.01f);
    // Half of the 0.3 s rise.
    stepOnce(0.15f);
    // Half way in time is also half way in distance: (-540 + 198) / 2 = -171.
    EXPECT_NEAR(node->getPositionY(), (-0.75f * H + 0.25f * H + H / 40.0f) / 2.0f, 0.05f);
    stepOnce(0.15f);
    EXPECT_NEAR(node->getPositionY(), 0.25f * H + H / 40.0f, 0.05f);
    stepOnce(0.1f);
    EXPECT_NEAR(node->getPositionY(), 0.25f * H, 0.01f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);
    // The whole sequence has ended and nothing is left running on the node.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The wait is half a second times the share of the window above the node: none at the top, 0.25 s
// in the middle, 0.5 s at the bottom. Higher nodes therefore arrive first.
TEST_F(VoLayerTest, SlideWaitDependsOnHeight)
{
    struct Case {
        float fy;
        float wait;
    };
    for (const Case& c : {Case{1.0f, 0.0f}, Case{0.5f, 0.25f}, Case{0.0f, 0.5f}}) {
        VoLayer* layer = VoLayer::create();
        // SlideDown is held to the same path as SlideUp: it starts one window lower and overshoots
        // upwards.
        Node* down = makeChild(layer, Vec2(0.0f, c.fy * H), VoLayer::SlideDown);
        driver->add(layer);
        const float start = (c.fy - 1.0f) * H;
        EXPECT_FLOAT_EQ(down->getPositionY(), start) << c.fy;
        // At the top there is no wait to step through, and the rise begins with the first frame.
        if (c.wait > 0.0f) {
            stepOnce(c.wait);
            EXPECT_NEAR(down->getPositionY(), start, 0.01f) << c.fy;
        }
        stepOnce(0.3f);
        EXPECT_NEAR(down->getPositionY(), c.fy * H + H / 40.0f, 0.05f) << c.fy;
        stepOnce(0.1f);
        EXPECT_NEAR(down->getPositionY(), c.fy * H, 0.01f) << c.fy;
        // Takes the finished layer off the scene before the next case adds its own.
        layer->removeFromParent();
    }
}

// Scale goes from 0.8 to 1.1 in 0.7 s while opacity goes from 0 to 255, then scale returns to 1 in
// 0.3 s.
TEST_F(VoLayerTest, PopGrowsWhileFadingInThenSettles)
{
    VoLayer* layer = VoLayer::create();
    Node* node = makeChild(layer, Vec2(50.0f, 60.0f), VoLayer::Pop);
    driver->add(layer);
    EXPECT_FLOAT_EQ(node->getScale(), 0.8f);
    EXPECT_EQ(node->getOpacity(), 0);

    stepOnce(0.7f);
    EXPECT_NEAR(node->getScale(), 1.1f, 1e-4f);
    EXPECT_EQ(node->getOpacity(), 255);
    stepOnce(0.3f);
    EXPECT_NEAR(node->getScale(), 1.0f, 1e-4f);
    EXPECT_EQ(node->getPosition(), Vec2(50.0f, 60.0f));
}

// Both orders are tried, so a rule that favoured one kind of animation over the other would fail
// on one of the nodes.
TEST_F(VoLayerTest, LastRegistrationOfANodeWins)
{
    VoLayer* layer = VoLayer::create();
    Node* popThenSlide = makeChild(layer, Vec2(10.0f, 0.5f * H), VoLayer::Pop);
    layer->addAnimationToNode(popThenSlide, VoLayer::SlideUp);
    Node* slideThenPop = makeChild(layer, Vec2(20.0f, 0.5f * H), VoLayer::SlideUp);
    layer->addAnimationToNode(slideThenPop, VoLayer::Pop);
    driver->add(layer);

    // Slid only: moved down, not shrunk.
    EXPECT_FLOAT_EQ(popThenSlide->getPositionY(), -0.5f * H);
    EXPECT_FLOAT_EQ(popThenSlide->getScale(), 1.0f);
    EXPECT_EQ(popThenSlide->getOpacity(), 255);
    // Popped only: shrunk and clear, not moved.
    EXPECT_FLOAT_EQ(slideThenPop->getPositionY(), 0.5f * H);
    EXPECT_FLOAT_EQ(slideThenPop->getScale(), 0.8f);
    EXPECT_EQ(slideThenPop->getOpacity(), 0);
    // One action each: the registration that was replaced starts nothing beside the new one.
    EXPECT_EQ(popThenSlide->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(slideThenPop->getNumberOfRunningActions(), 1u);
}

TEST_F(VoLayerTest, AnimationsRunAgainOnEveryEntrance)
{
    VoLayer* layer = VoLayer::create();
    Node* node = makeChild(layer, Vec2(0.0f, 0.5f * H), VoLayer::SlideUp);
    // Holds the layer through removeFromParent, which would otherwise drop the scene's reference
    // and could free it before it is added again.
    engine::RefPtr<VoLayer> keep(layer);
    driver->add(layer);
    driver->stepFor(1.0f);
    EXPECT_NEAR(node->getPositionY(), 0.5f * H, 0.01f);

    layer->removeFromParent();
    driver->add(layer);
    // The second run starts from the same place, -360, and ends at 360 again, so repeated
    // entrances do not make the node drift.
    EXPECT_NEAR(node->getPositionY(), -0.5f * H, 0.01f);
    driver->stepFor(1.0f);
    EXPECT_NEAR(node->getPositionY(), 0.5f * H, 0.01f);
}

// A registered node the screen takes away between two entrances is not freed under the layer; it
// is still moved on the next entrance, held where nothing shows it.
TEST_F(VoLayerTest, ANodeTakenAwayBetweenEntrancesStaysSafeToAnimate)
{
    VoLayer* layer = VoLayer::create();
    engine::RefPtr<VoLayer> keep(layer);
    Node* gone = makeChild(layer, Vec2(0.0f, 0.5f * H), VoLayer::Pop);
    // The layer registers itself too. It stays on screen, so its animation can be compared with
    // that of the node taken away.
    layer->addAnimationToNode(layer, VoLayer::Pop);
    driver->add(layer);
    driver->stepFor(1.0f);
    layer->removeFromParent();
    gone->removeFromParent();
    driver->step();
    driver->add(layer);
    EXPECT_FLOAT_EQ(gone->getScale(), 0.8f);
    // The action is attached but does not advance, because the node is in no running scene. Its
    // scale is still 0.8 a second later, while the layer's own has settled at 1.
    EXPECT_EQ(gone->getNumberOfRunningActions(), 1u);
    driver->stepFor(1.0f);
    EXPECT_FLOAT_EQ(gone->getScale(), 0.8f);
    EXPECT_FLOAT_EQ(layer->getScale(), 1.0f);
}

// Answers as told.
class AdsChild : public engine::Layer, public AdsInterface {
public:
    explicit AdsChild(bool allow) : m_allow(allow) {}
    bool canAdsBeShown() override
    {
        // Counts the calls, so a test can tell whether the scene got as far as this child.
        ++asked;
        return m_allow;
    }
    int asked = 0;

private:
    bool m_allow;
};

TEST_F(VoLayerTest, SceneAllowsAdsUnlessAChildWithASayRefuses)
{
    engine::RefPtr<VoScene> scene(VoScene::create());
    EXPECT_TRUE(scene->canAdsBeShown());

    scene->addChild(Node::create());
    scene->addChild(VoLayer::create());
    auto* yes = new AdsChild(true);
    scene->addChild(yes);
    // new gives the test one reference and addChild gives the scene its own; this release leaves
    // the scene as the owner.
    yes->release();
    EXPECT_TRUE(scene->canAdsBeShown());

    auto* no = new AdsChild(false);
    auto* after = new AdsChild(true);
    scene->addChild(no);
    scene->addChild(after);
    no->release();
    // The scene still holds both children, so the count in `after` can be read below.
    after->release();
    EXPECT_FALSE(scene->canAdsBeShown());
    // It stops at the first refusal.
    EXPECT_EQ(after->asked, 0);
}

}  // namespace
