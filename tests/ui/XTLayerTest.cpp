/*
 * Checks how XTLayer sorts a touch into a swipe, a tap or a long tap once it ends. The distance
 * and the time between its beginning and end decide: far and quick is a swipe, a still hold of two
 * seconds is a long tap, and the other touches tried here add to a tap count. tapHandler turns
 * that count into the tap hooks and clears it; the tests call it by hand. RecordingLayer overrides
 * the hooks and stores what it hears.
 */
#include "UiTestSupport.h"

#include "ui/XTLayer.h"

#include <cmath>
#include <vector>

namespace {

using engine::Vec2;
using uitest::UiTest;

// Records the gesture hooks it hears.
class RecordingLayer : public XTLayer {
public:
    static RecordingLayer* create()
    {
        auto* layer = new RecordingLayer();
        layer->init();
        layer->setTouchEnabled(true);
        // The caller gets a pointer it does not own; adding the layer to the driver's scene keeps
        // it alive.
        layer->autorelease();
        return layer;
    }

    struct Swipe {
        XTTouchDirection direction;
        float distance;
        float speed;
    };

    void xtSwipeGesture(XTTouchDirection d, float distance, float speed) override
    {
        swipes.push_back({d, distance, speed});
    }
    void xtTapGesture(Vec2) override { ++taps; }
    void xtDoubleTapGesture(Vec2) override { ++doubleTaps; }
    void xtLongTapGesture(Vec2) override { ++longTaps; }
    // Overriding one overload hides the others of the same name in the base class, which is why
    // the using lines below bring them back.
    void xtTouchesBegan(Vec2 p) override { began.push_back(p); }
    void xtTouchesEnded(Vec2 p) override { ended.push_back(p); }
    void xtTouchesMoved(Vec2) override { ++moves; }
    using XTLayer::xtTouchesBegan;
    using XTLayer::xtTouchesEnded;
    using XTLayer::xtTouchesMoved;

    std::vector<Swipe> swipes;
    std::vector<Vec2> began;
    std::vector<Vec2> ended;
    int moves = 0;
    int taps = 0;
    int doubleTaps = 0;
    int longTaps = 0;
};

using XTLayerTest = UiTest;

// Each drag covers 0.4 of the window, 512 across or 288 along the height. Y grows upwards, so
// going from 0.8 to 0.4 is down.
TEST_F(XTLayerTest, LongDragsAreSwipesInTheirDirection)
{
    struct Case {
        Vec2 from;
        Vec2 to;
        XTLayer::XTTouchDirection direction;
        float distance;
    };
    const Case cases[] = {
        {at(0.3f, 0.5f), at(0.7f, 0.5f), XTLayer::XTTouchDirectionRight, 0.4f * W},
        {at(0.7f, 0.5f), at(0.3f, 0.5f), XTLayer::XTTouchDirectionLeft, 0.4f * W},
        {at(0.5f, 0.8f), at(0.5f, 0.4f), XTLayer::XTTouchDirectionDown, 0.4f * H},
        {at(0.5f, 0.2f), at(0.5f, 0.6f), XTLayer::XTTouchDirectionUp, 0.4f * H},
    };
    for (const Case& c : cases) {
        // A new layer for each case, so its counts start at zero. It is removed at the end and
        // does not hear the next drag.
        RecordingLayer* layer = driver->add(RecordingLayer::create());
        driver->drag(c.from, c.to);
        ASSERT_EQ(layer->swipes.size(), 1u) << c.direction;
        EXPECT_EQ(layer->swipes[0].direction, c.direction);
        EXPECT_EQ(layer->getDirection(), c.direction);
        EXPECT_NEAR(layer->swipes[0].distance, c.distance, 0.01f);
        // A drag with no frame in between is timed as one millisecond, never as none.
        EXPECT_NEAR(layer->swipes[0].speed, c.distance, 0.01f);
        // A swipe is not counted as a tap as well.
        EXPECT_EQ(layer->getTapCount(), 0);
        EXPECT_EQ(layer->longTaps, 0);
        layer->removeFromParent();
    }
}

TEST_F(XTLayerTest, ShortDragsAndTapsOnlyCountTaps)
{
    RecordingLayer* layer = driver->add(RecordingLayer::create());
    // Has to exist before the drag whose log lines it is to catch.
    engine::LogCapture log;
    // 0.2 of the window, 256 across, is too short for a swipe and counts as a tap.
    driver->drag(at(0.4f, 0.5f), at(0.6f, 0.5f));
    EXPECT_TRUE(layer->swipes.empty());
    EXPECT_EQ(layer->getTapCount(), 1);
    EXPECT_EQ(layer->moves, 4);
    EXPECT_TRUE(log.contains("Position:"));
    EXPECT_TRUE(log.contains("Deltatime 0"));

    driver->tap(at(0.5f, 0.5f));
    driver->drag(at(0.5f, 0.5f), at(0.5f, 0.7f));
    driver->stepFor(1.0f);
    // Nothing hands the taps on, so the count only grows.
    EXPECT_EQ(layer->getTapCount(), 3);
    EXPECT_EQ(layer->taps, 0);
    EXPECT_EQ(layer->doubleTaps, 0);
    EXPECT_EQ(layer->longTaps, 0);
    ASSERT_EQ(layer->began.size(), 3u);
    ASSERT_EQ(layer->ended.size(), 3u);
    // The second touch was the plain tap, so its end is the middle of the window.
    EXPECT_EQ(layer->ended[1], at(0.5f, 0.5f));
}

// A touch held over frames is timed by the stepped clock: a quick swipe reports its speed, a slow
// drag and a short hold are taps, a hold of two seconds is a long tap.
TEST_F(XTLayerTest, TouchesAreTimedByTheFramesTheyLast)
{
    struct Case {
        Vec2 from;
        Vec2 to;
        // A frame lasts 50 ms, so 5 frames are logged as 250.
        int frames;
        size_t swipes;
        int taps;
        int longTaps;
        const char* logLine;
    };
    // The first two rows share a path and differ in time: 250 ms is a swipe, 500 ms a tap. The
    // last two stand on either side of the long tap's limit: 1950 ms is still a tap, and exactly
    // 2000 ms is long.
    const Case cases[] = {
        {at(0.3f, 0.5f), at(0.7f, 0.5f), 5, 1, 0, 0, "Deltatime 250"},
        {at(0.3f, 0.5f), at(0.7f, 0.5f), 10, 0, 1, 0, "Deltatime 500"},
        {at(0.5f, 0.5f), at(0.5f, 0.5f), 39, 0, 1, 0, "Deltatime 1950"},
        {at(0.5f, 0.5f), at(0.5f, 0.5f), 40, 0, 0, 1, "Deltatime 2000"},
    };
    for (const Case& c : cases) {
        RecordingLayer* layer = driver->add(RecordingLayer::create());
        engine::LogCapture log;
        driver->touchBegan(c.from);
        for (int i = 1; i <= c.frames; ++i) {
            driver->step();
            // The last move lands on c.to. In the cases that hold still each move repeats the same
            // point, so move events alone do not spoil a long tap.
            driver->touchMoved(c.from.lerp(c.to, static_cast<float>(i) / static_cast<float>(c.frames)));
        }
        driver->touchEnded(c.to);
        EXPECT_TRUE(log.contains(c.logLine)) << c.frames;
        ASSERT_EQ(layer->swipes.size(), c.swipes) << c.frames;
        if (c.swipes == 1) {
            EXPECT_EQ(layer->swipes[0].direction, XTLayer::XTTouchDirectionRight);
            // Speed is in points per millisecond: 512 / 250 = 2.048.
            EXPECT_NEAR(layer->swipes[0].speed, 0.4f * W / 250.0f, 1e-4f);
        }
        EXPECT_EQ(layer->getTapCount(), c.taps) << c.frames;
        EXPECT_EQ(layer->longTaps, c.longTaps) << c.frames;
        layer->removeFromParent();
    }
}

TEST_F(XTLayerTest, TapHandlerDispatchesTheCountAndResetsIt)
{
    RecordingLayer* layer = driver->add(RecordingLayer::create());
    // Moves the layer off the origin, so that window points and layer points differ in the check
    // further down.
    layer->setPosition(100.0f, 50.0f);
    driver->tap(at(0.5f, 0.5f));
    layer->tapHandler(0.0f);
    EXPECT_EQ(layer->taps, 1);
    EXPECT_EQ(layer->getTapCount(), 0);

    driver->tap(at(0.5f, 0.5f));
    driver->tap(at(0.5f, 0.5f));
    // Two taps waiting together come out as one double tap; the single tap hook is not called for
    // them.
    layer->tapHandler(0.0f);
    EXPECT_EQ(layer->doubleTaps, 1);
    EXPECT_EQ(layer->getTapCount(), 0);
    // Points are in the layer's coordinates.
    ASSERT_FALSE(layer->ended.empty());
    // (640, 360) less the layer's position gives (540, 310).
    EXPECT_EQ(layer->ended.back(), at(0.5f, 0.5f) - Vec2(100.0f, 50.0f));

    // A moved touch is no single tap.
    driver->drag(at(0.5f, 0.5f), at(0.52f, 0.5f));
    // The drag of about 26 points is short enough to be counted, but the handler calls no tap hook
    // for it and still clears the count.
    layer->tapHandler(0.0f);
    EXPECT_EQ(layer->taps, 1);
    EXPECT_EQ(layer->getTapCount(), 0);
}

}  // namespace
