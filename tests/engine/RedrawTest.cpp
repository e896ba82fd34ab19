/*
 * Checks that the director draws a frame only when something visible has changed, and that the
 * pixels it draws are right. The fixture builds a still scene and draws it once; a test then notes
 * the drawn-frame count, makes a change, steps the driver and compares the count, or samples
 * pixels where a stale area would show. The letterbox tests use drivers of their own, one for each
 * view shape, to check how the design area is scaled and placed.
 */
#include "TestImages.h"

#include "engine/ActionInterval.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace engine;

namespace {

bool isRed(const Color4B& c)
{
    return c.r > 200 && c.g < 40 && c.b < 40;
}

// The layer's blue of 80 is well above the limit of 10, so the tests can tell it from an empty
// background.
bool isBlack(const Color4B& c)
{
    return c.r < 10 && c.g < 10 && c.b < 10;
}

// A still scene of a coloured layer, a sprite, a label and a drawing node, drawn once.
class Redraw : public ::testing::Test {
public:
    // Also called by hand when a test needs a fresh scene. The one step at the end draws the first
    // frame; without it that frame would be counted against the change under test.
    void SetUp() override
    {
        enginetest::useTestAssets();
        driver = std::make_unique<TestDriver>(Size(200, 100));
        layer = driver->add(LayerColor::create(Color4B(0, 0, 80, 255), 50, 50));
        sprite = driver->add(Sprite::create("quadrants.png"));
        sprite->setPosition(120, 50);
        label = driver->add(Label::create("still", "Helvetica", 12));
        shapes = driver->add(DrawNode::create());
        driver->step(1);
    }

    unsigned long drawn() const { return driver->director()->getDrawnFrames(); }

    // The nodes below live in this driver's scene; the raw pointers do not own them and are
    // renewed by SetUp together with the driver.
    std::unique_ptr<TestDriver> driver;
    LayerColor* layer = nullptr;
    Sprite* sprite = nullptr;
    Label* label = nullptr;
    DrawNode* shapes = nullptr;
};

TEST_F(Redraw, ANothingChangedFrameIsNotDrawnWhileUpdatesStillRun)
{
    const unsigned long before = drawn();
    const unsigned long stepped = driver->director()->getTotalFrames();
    int hooks = 0;
    struct Counter : Node {
        int* count = nullptr;
        void onBeforeDraw() override { ++*count; }
    };
    auto* counter = new Counter();
    counter->count = &hooks;
    counter->autorelease();
    driver->add(counter);
    driver->step(1);
    EXPECT_EQ(drawn(), before) << "a node that draws nothing changes no pixel";
    driver->step(100);
    EXPECT_EQ(drawn(), before);
    EXPECT_EQ(driver->director()->getTotalFrames(), stepped + 101);
    EXPECT_EQ(hooks, 101) << "the pre-draw hooks run on every frame, drawn or not";
}

TEST_F(Redraw, AMovingNodeIsDrawnEveryFrameUntilItStops)
{
    const unsigned long before = drawn();
    sprite->runAction(MoveBy::create(0.5f, Vec2(20, 0)));
    // The expectations need the half-second move to be over within these ten steps, since any
    // movement left would draw during the thirty that follow.
    driver->step(10);
    EXPECT_EQ(drawn(), before + 10);
    const unsigned long stopped = drawn();
    driver->step(30);
    EXPECT_EQ(drawn(), stopped);
    // The 64-wide sprite centred on (140, 50) has its top left corner at (108, 82); the sample
    // lies 4 inside it, in the red quadrant. The same spot for the old centre is x = 92, now 16
    // outside the left edge.
    EXPECT_TRUE(isRed(driver->pixelAt(Vec2(140 - 32 + 4, 50 + 32 - 4)))) << "the last frame shows where it stopped";
    EXPECT_TRUE(isBlack(driver->pixelAt(Vec2(120 - 32 + 4, 50 + 32 - 4)))) << "and nothing where it started";
}

TEST_F(Redraw, OnlyThePixelsThatChangedAreDrawnAgainAndNoneGoStale)
{
    sprite->setVisible(false);
    driver->step(1);
    // The sprite spans x 88 to 152 and y 18 to 82, so (95, 75) is in its red quadrant when it
    // shows.
    EXPECT_TRUE(isBlack(driver->pixelAt(Vec2(95, 75)))) << "a hidden sprite leaves no trace";
    EXPECT_FALSE(isBlack(driver->pixelAt(Vec2(25, 25)))) << "the layer beside it is still there";
    sprite->setVisible(true);
    layer->setPosition(150, 50);
    driver->step(1);
    EXPECT_TRUE(isRed(driver->pixelAt(Vec2(95, 75))));
    EXPECT_TRUE(isBlack(driver->pixelAt(Vec2(25, 25)))) << "a moved layer leaves no trace";
    EXPECT_FALSE(isBlack(driver->pixelAt(Vec2(175, 75))));
}

TEST_F(Redraw, EveryChangeDrawsOneFrameAndTheSameValueAgainNone)
{
    const struct {
        const char* what;
        // Takes the fixture as a parameter and reads its pointers when called, so a change acts on
        // the scene SetUp has just rebuilt.
        std::function<void(Redraw&)> change;
    } cases[] = {
        {"position", [](Redraw& t) { t.sprite->setPosition(130, 40); }},
        {"scale", [](Redraw& t) { t.sprite->setScale(0.5f); }},
        {"rotation", [](Redraw& t) { t.sprite->setRotation(30.0f); }},
        {"skew", [](Redraw& t) { t.sprite->setSkewX(10.0f); }},
        {"anchor", [](Redraw& t) { t.sprite->setAnchorPoint(Vec2(0, 0)); }},
        {"visibility", [](Redraw& t) { t.sprite->setVisible(false); }},
        {"opacity", [](Redraw& t) { t.layer->setOpacity(100); }},
        {"colour", [](Redraw& t) { t.layer->setColor(Color3B(0, 90, 0)); }},
        {"size", [](Redraw& t) { t.layer->setContentSize(Size(60, 40)); }},
        {"z-order", [](Redraw& t) { t.layer->setLocalZOrder(5); }},
        {"flip", [](Redraw& t) { t.sprite->setFlippedX(true); }},
        {"texture rect", [](Redraw& t) { t.sprite->setTextureRect(Rect(0, 0, 32, 32)); }},
        {"text", [](Redraw& t) { t.label->setString("changed"); }},
        {"alignment", [](Redraw& t) { t.label->setHorizontalAlignment(TextHAlignment::RIGHT); }},
        {"shape", [](Redraw& t) { t.shapes->drawDot(Vec2(10, 10), 4, Color4F(1, 1, 1, 1)); }},
        {"removal", [](Redraw& t) { t.sprite->removeFromParent(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene for each case; the old driver goes first, as it resets the director.
        driver.reset();
        SetUp();
        const unsigned long before = drawn();
        c.change(*this);
        driver->step(1);
        EXPECT_EQ(drawn(), before + 1);
        // Another dot or another removal is another change.
        if (std::string(c.what) != "removal" && std::string(c.what) != "shape") {
            c.change(*this);
            driver->step(2);
            EXPECT_EQ(drawn(), before + 1) << "the same value again is no change";
        }
    }
}

TEST_F(Redraw, ClearingAnEmptyDrawingAndReplacingTheSceneBehaveAsExpected)
{
    const unsigned long before = drawn();
    shapes->clear();
    driver->step(1);
    EXPECT_EQ(drawn(), before);
    driver->runScene(Scene::create());
    driver->step(1);
    EXPECT_EQ(drawn(), before + 1);
}

// The window's area fitted into views of every shape: whole, evenly scaled, centred, with black
// bars on the two other sides and nothing of the scene (not even a layer larger than the area)
// drawn on them.
TEST(Letterbox, TheDesignAreaShowsWholeInEveryViewWithBarsBesideIt)
{
    // The scale is the smaller of the two side ratios and the origin is half of what is left over.
    // For 720 x 1280 the ratios are 720 / 1280 = 0.5625 and 1280 / 720, so the area is 405 high
    // and (1280 - 405) / 2 = 437.5 stays free above and below.
    const struct {
        Size view;
        float scale;
        Vec2 origin;
    } cases[] = {
        {Size(1280, 720), 1.0f, Vec2(0, 0)},
        {Size(720, 1280), 0.5625f, Vec2(0, 437.5f)},
        {Size(1024, 768), 0.8f, Vec2(0, 96)},
        {Size(2400, 1080), 1.5f, Vec2(240, 0)},
    };
    enginetest::useTestAssets();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.view.width)) + "x" + std::to_string(int(c.view.height)));
        TestDriver driver(c.view);
        Director* director = driver.director();
        director->setDesignSize(Size(1280, 720));
        EXPECT_EQ(director->getWinSize(), Size(1280, 720));
        EXPECT_EQ(director->getFrameSize(), Size(1280, 720)) << "what the screens lay out for";
        // Overhangs the design area by half its size on each side, from (-640, -360) to (1920,
        // 1080), so it would paint the bars if drawing were not held to the area.
        LayerColor* shade = driver.add(LayerColor::create(Color4B(255, 0, 0, 255), 2560, 1440));
        shade->setPosition(-640, -360);
        driver.step(1);

        // Design y grows upwards and pixel y downwards, so design (0, 720) maps to the top left
        // pixel of the fitted area.
        const Vec2 topLeft = director->convertToPixels(Vec2(0, 720));
        EXPECT_NEAR(topLeft.x, c.origin.x, 0.01f);
        EXPECT_NEAR(topLeft.y, c.origin.y, 0.01f);
        const Vec2 bottomRight = director->convertToPixels(Vec2(1280, 0));
        EXPECT_NEAR(bottomRight.x, c.origin.x + 1280 * c.scale, 0.01f);
        EXPECT_NEAR(bottomRight.y, c.origin.y + 720 * c.scale, 0.01f);
        const Vec2 back = director->convertFromPixels(director->convertToPixels(Vec2(321, 123)));
        EXPECT_NEAR(back.x, 321, 0.01f);
        EXPECT_NEAR(back.y, 123, 0.01f);

        for (const Vec2& corner : {Vec2(2, 2), Vec2(1278, 2), Vec2(2, 718), Vec2(1278, 718)}) {
            EXPECT_TRUE(isRed(driver.pixelAt(corner))) << corner.x << "," << corner.y;
        }
        // Bars lie either above and below or left and right; the 1280 x 720 view has none and
        // skips both checks.
        if (c.origin.y > 0.0f) {
            EXPECT_TRUE(isBlack(director->readPixel(int(c.view.width / 2), 2)));
            EXPECT_TRUE(isBlack(director->readPixel(int(c.view.width / 2), int(c.view.height) - 3)));
        }
        if (c.origin.x > 0.0f) {
            EXPECT_TRUE(isBlack(director->readPixel(2, int(c.view.height / 2))));
            EXPECT_TRUE(isBlack(director->readPixel(int(c.view.width) - 3, int(c.view.height / 2))));
        }
    }
}

TEST(Letterbox, SizeScaleToFitKeepsTheShape)
{
    EXPECT_FLOAT_EQ(Size(1280, 720).scaleToFit(Size(720, 1280)), 0.5625f);
    EXPECT_FLOAT_EQ(Size(1280, 720).scaleToFit(Size(2400, 1080)), 1.5f);
    EXPECT_FLOAT_EQ(Size(720, 1280).scaleToFit(Size(1600, 900)), 900.0f / 1280.0f);
    // A zero side gives 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(Size(0, 720).scaleToFit(Size(100, 100)), 0.0f);
}

}  // namespace
