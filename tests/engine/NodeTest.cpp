/*
 * Checks the scene graph's basic behaviour by building small trees inside a TestDriver and
 * comparing what they report with values worked out by hand, from transforms and drawing order to
 * lifetime and image loading. The driver supplies a running scene; tests add nodes to it, step
 * frames and query the result. Hooks that leave no value to query are observed through small
 * subclasses that log or count their calls. Tests that load images call useTestAssets first, since
 * it points the file lookup at the generated folder.
 */
#include "TestImages.h"

#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

void expectNear(const Vec2& a, const Vec2& b, float tolerance = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

// Logs its enter, exit and pre-draw hooks into a vector it does not own, which must outlive the
// node. onEnter logs after the base call and onExit before it; as the base calls are where the
// children are reached, a tree logs "enter child, enter parent" but "exit parent, exit child".
struct Recorder : public Node {
    static Recorder* make(std::vector<std::string>* events, const std::string& name)
    {
        auto* r = new Recorder();
        r->events = events;
        r->setName(name);
        // The pool takes over the creation reference, so the caller must add or retain the node
        // before the frame ends.
        r->autorelease();
        return r;
    }
    void onEnter() override
    {
        Node::onEnter();
        events->push_back("enter " + getName());
    }
    void onExit() override
    {
        events->push_back("exit " + getName());
        Node::onExit();
    }
    void onBeforeDraw() override { events->push_back("draw " + getName()); }
    std::vector<std::string>* events = nullptr;
};

}  // namespace

TEST(NodeDefaults, AnchorsTagsAndSizesByKind)
{
    enginetest::useTestAssets();
    TestDriver driver(Size(800, 600));
    Node* plain = Node::create();
    Layer* layer = Layer::create();
    Sprite* sprite = Sprite::create("red.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(plain->getTag(), -1);
    EXPECT_EQ(plain->getAnchorPoint(), Vec2(0, 0));
    EXPECT_FALSE(plain->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getContentSize(), Size(800, 600));
    EXPECT_EQ(driver.scene()->getContentSize(), Size(800, 600));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FALSE(sprite->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(sprite->getContentSize(), Size(100, 40));
    EXPECT_EQ(sprite->getOpacity(), 255);
    EXPECT_EQ(sprite->getColor(), Color3B::WHITE);
}

TEST(NodeTransform, PositionIsTheAnchorsPlaceAndRotationScaleSkewPivotOnIt)
{
    TestDriver driver;
    Node* n = driver.add(Node::create());
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(200, 100);
    // The anchor of a 100 x 50 node is its local point (50, 25), so that point lands on the
    // position, and the local origin lies 50 left of it and 25 below.
    expectNear(n->convertToWorldSpace(Vec2(50, 25)), Vec2(200, 100));
    expectNear(n->convertToWorldSpace(Vec2(0, 0)), Vec2(150, 75));
    // Clockwise degrees: the right edge's midpoint turns to below the centre.
    n->setRotation(90.0f);
    // (100, 25) is 50 right of the anchor; a quarter turn clockwise makes that 50 below, at (200,
    // 100 - 50).
    expectNear(n->convertToWorldSpace(Vec2(100, 25)), Vec2(200, 50));
    n->setRotation(0.0f);
    n->setScale(2.0f, 3.0f);
    expectNear(n->convertToWorldSpace(Vec2(100, 50)), Vec2(300, 175));
    n->setScale(1.0f);
    n->setSkewX(45.0f);
    // At 45 degrees the sideways shift equals the height above the anchor: 25 up moves 25 right.
    expectNear(n->convertToWorldSpace(Vec2(50, 50)), Vec2(225, 125));
    n->setSkewX(0.0f);
    n->setSkewY(45.0f);
    expectNear(n->convertToWorldSpace(Vec2(100, 25)), Vec2(250, 150));
    // When the anchor does not count, the position is the bottom left, but it is still the pivot.
    n->setSkewY(0.0f);
    n->ignoreAnchorPointForPosition(true);
    expectNear(n->convertToWorldSpace(Vec2(0, 0)), Vec2(200, 100));
    n->setRotation(180.0f);
    // The origin sits at (200, 100) and the pivot at (250, 125); half a turn carries the origin to
    // the far side of the pivot, (300, 150).
    expectNear(n->convertToWorldSpace(Vec2(0, 0)), Vec2(300, 150));
}

TEST(NodeTransform, WorldAndNodeSpaceRoundTripThroughAncestors)
{
    TestDriver driver;
    Node* outer = driver.add(Node::create());
    outer->setPosition(100, 100);
    outer->setRotation(30.0f);
    outer->setScale(1.5f);
    Node* inner = Node::create();
    inner->setContentSize(Size(40, 20));
    inner->setAnchorPoint(Vec2(0.5f, 0.5f));
    inner->setPosition(50, -20);
    inner->setRotation(-75.0f);
    inner->setSkewX(10.0f);
    inner->setScale(0.5f, 2.0f);
    outer->addChild(inner);
    for (Vec2 p : {Vec2(0, 0), Vec2(40, 20), Vec2(13, 7)}) {
        expectNear(inner->convertToNodeSpace(inner->convertToWorldSpace(p)), p);
    }
    // The AR variant measures from the anchor, so its zero point is inner's position, seen here
    // through outer's transform.
    expectNear(inner->convertToWorldSpaceAR(Vec2::ZERO), outer->convertToWorldSpace(Vec2(50, -20)));
    // The box is in the parent's space, so outer plays no part, and with the pivot at the centre
    // it stays centred on x = 50 whatever the rotation, skew and scale.
    EXPECT_NEAR(inner->getBoundingBox().getMidX(), 50.0f, 1e-3);
}

TEST(NodeTree, ZOrderTiesByOrderOfAddingAndAZChangeKeepsIt)
{
    std::vector<std::string> events;  // outlives the nodes that write to it
    TestDriver driver;
    Node* root = driver.add(Node::create());
    root->addChild(Recorder::make(&events, "a"), 1);
    root->addChild(Recorder::make(&events, "b"), 0);
    root->addChild(Recorder::make(&events, "c"), 1);
    root->addChild(Recorder::make(&events, "d"), -1);
    events.clear();
    driver.step(1);
    EXPECT_EQ(events, (std::vector<std::string>{"draw d", "draw b", "draw a", "draw c"}));
    // a changes before c, and both join b at 0. Were the tie broken by when the z was set, b would
    // be drawn first; the expected a, b, c shows that the order of adding decides.
    root->getChildByName("a")->setLocalZOrder(0);
    root->getChildByName("c")->setLocalZOrder(0);
    events.clear();
    driver.step(1);
    EXPECT_EQ(events, (std::vector<std::string>{"draw d", "draw a", "draw b", "draw c"}));
    // The children keep the order they were added in.
    EXPECT_EQ(root->getChildren()[0]->getName(), "a");
}

TEST(NodeTree, EnterHooksRunChildrenFirstAndHiddenNodesSkipThePreDrawHook)
{
    std::vector<std::string> events;  // outlives the nodes that write to it
    TestDriver driver;
    // Holds a reference of its own, so the parent can still be asked after removeFromParent has
    // dropped the scene's.
    RefPtr<Recorder> parent(Recorder::make(&events, "parent"));
    parent->addChild(Recorder::make(&events, "child"));
    driver.add(parent.get());
    EXPECT_EQ(events, (std::vector<std::string>{"enter child", "enter parent"}));
    EXPECT_TRUE(parent->getChildByName("child")->isRunning());
    events.clear();
    parent->setVisible(false);
    driver.step(1);
    EXPECT_TRUE(events.empty());
    parent->removeFromParent();
    EXPECT_EQ(events, (std::vector<std::string>{"exit parent", "exit child"}));
    EXPECT_FALSE(parent->isRunning());
}

TEST(NodeTree, TagLookupGivesTheFirstDirectChildAndRemovingStrangersIsANoOp)
{
    TestDriver driver;
    Node* root = driver.add(Node::create());
    Node* first = Node::create();
    Node* second = Node::create();
    Node* grandchild = Node::create();
    root->addChild(first, 0, 7);
    root->addChild(second, 0, 7);
    first->addChild(grandchild, 0, 9);
    EXPECT_EQ(root->getChildByTag(7), first);
    EXPECT_EQ(root->getChildByTag(9), nullptr);
    EXPECT_EQ(driver.findByTag(9), grandchild);
    Node* stranger = Node::create();
    root->removeChild(stranger);
    stranger->removeFromParent();
    EXPECT_EQ(root->getChildrenCount(), 2u);
    root->removeAllChildren();
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

TEST(NodeTree, AutoreleasedNodesGoAtFrameEndUnlessRetained)
{
    TestDriver driver;
    struct Counted : public Node {
        explicit Counted(int* alive) : alive(alive) { ++*alive; }
        ~Counted() override { --*alive; }
        int* alive;
    };
    int alive = 0;
    (new Counted(&alive))->autorelease();
    Node* kept = new Counted(&alive);
    kept->autorelease();
    driver.add(kept);
    EXPECT_EQ(alive, 2);
    driver.step(1);
    EXPECT_EQ(alive, 1);
    kept->removeFromParent();
    // The pool's reference went with the frame, so the scene's was the last and removal destroys
    // the node at once.
    EXPECT_EQ(alive, 0);
}

TEST(NodeColour, OpacityCascadesOnlyWhereItIsSwitchedOn)
{
    TestDriver driver;
    Node* top = driver.add(Node::create());
    Node* middle = Node::create();
    Node* leaf = Node::create();
    top->addChild(middle);
    middle->addChild(leaf);
    top->setOpacity(200);
    middle->setOpacity(128);
    leaf->setOpacity(255);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 255);
    middle->setCascadeOpacityEnabled(true);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 128);
    top->setCascadeOpacityEnabled(true);
    // Integer arithmetic truncates: 200 * 128 / 255 is 100, and the leaf's 255 * 100 / 255 is 100
    // too.
    EXPECT_EQ(middle->getDisplayedOpacity(), 200 * 128 / 255);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 255 * (200 * 128 / 255) / 255);
    middle->setCascadeOpacityEnabled(false);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 255);
    top->setCascadeColorEnabled(true);
    top->setColor(Color3B(255, 0, 0));
    middle->setColor(Color3B(255, 255, 0));
    // Colours multiply by channel: green is 255 * 0 / 255 = 0, so yellow under red shows red.
    EXPECT_EQ(middle->getDisplayedColor(), Color3B(255, 0, 0));
}

TEST(NodeMissingFiles, MissingImageOrFontGivesNoNodeAndALogLine)
{
    enginetest::useTestAssets();
    TestDriver driver;
    EXPECT_EQ(Sprite::create("no/such/image.png"), nullptr);
    EXPECT_TRUE(driver.log().contains("cannot load image"));
    EXPECT_TRUE(driver.log().contains("no/such/image.png"));
    EXPECT_EQ(Sprite::create(""), nullptr);
    EXPECT_EQ(Label::create("hi", "fonts/no-such-font.ttf", 20), nullptr);
    EXPECT_TRUE(driver.log().contains("cannot load font fonts/no-such-font.ttf"));
    // A sprite keeps its image when asked for one that is missing.
    Sprite* s = Sprite::create("red.png");
    EXPECT_FALSE(s->setTexture("gone.png"));
    EXPECT_EQ(s->getContentSize(), Size(100, 40));
}

TEST(SpriteHooks, TextureRectHookSeesEveryNewImage)
{
    enginetest::useTestAssets();
    TestDriver driver;
    // Like a sprite that shows every image at a display scale.
    struct Scaled : public Sprite {
        void setVertexRect(const Rect& rect) override
        {
            ++calls;
            // The base class gets the enlarged rect: 100 x 40 becomes 150 x 60, and 64 x 64
            // becomes 96 x 96. The content size is set after the base call so that the scaled size
            // is the one that stays.
            Rect scaled(rect.origin, rect.size * 1.5f);
            Sprite::setVertexRect(scaled);
            setContentSize(scaled.size);
        }
        int calls = 0;
    };
    auto* s = new Scaled();
    s->autorelease();
    ASSERT_TRUE(s->initWithFile("red.png"));
    EXPECT_EQ(s->calls, 1);
    EXPECT_EQ(s->getContentSize(), Size(150, 60));
    // The scale touches only the drawn size; the area read from the image stays at its own 100 x
    // 40.
    EXPECT_EQ(s->getTextureCoords(), Rect(0, 0, 100, 40));
    ASSERT_TRUE(s->setTexture("quadrants.png"));
    EXPECT_EQ(s->calls, 2);
    EXPECT_EQ(s->getContentSize(), Size(96, 96));
}
