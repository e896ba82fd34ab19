/*
 * Draws small scenes and compares single pixels of the result with expected colours. Each test
 * adds nodes to a driver, steps one frame so they are drawn, and then reads points chosen just
 * inside or outside an edge. Points are in window units with y pointing up, and nodes are placed
 * by their centre. Later additions are drawn over earlier ones, and what nothing covers is black.
 * Two helpers compare colours with a tolerance, since blending and rounding shift values slightly.
 */
#include "TestImages.h"

#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Each channel may differ by the tolerance on its own; alpha is not compared.
bool near(const Color4B& c, int r, int g, int b, int tolerance = 3)
{
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

::testing::AssertionResult isColour(const Color4B& c, int r, int g, int b)
{
    if (near(c, r, g, b)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel is (" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ","
                                         << int(c.a) << "), wanted (" << r << "," << g << "," << b << ")";
}

}  // namespace

class Drawing : public ::testing::Test {
protected:
    // The images are loaded by bare file name, so the test assets have to be selected before a
    // test creates its first sprite.
    void SetUp() override { enginetest::useTestAssets(); }
};

TEST_F(Drawing, ImageKeepsItsOrientationAndColourLayerFills)
{
    TestDriver driver(Size(200, 100));
    driver.add(LayerColor::create(Color4B(0, 0, 80, 255)));
    Sprite* s = driver.add(Sprite::create("quadrants.png"));
    // The image is 64 units square, so it covers x 68 to 132 and y 18 to 82. The points 10 units
    // from its centre fall in its four quarters, and (10, 10) shows the layer.
    s->setPosition(100, 50);
    driver.step(1);
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(90, 60)), 255, 0, 0));    // top left of the image
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(110, 60)), 0, 255, 0));   // top right
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(90, 40)), 0, 0, 255));    // bottom left
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(110, 40)), 255, 255, 255));
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(10, 10)), 0, 0, 80));
}

TEST_F(Drawing, RotationScaleSkewTintAndOpacitySurviveDrawing)
{
    TestDriver driver(Size(400, 200));
    Sprite* turned = driver.add(Sprite::create("quadrants.png"));
    turned->setPosition(60, 100);
    turned->setRotation(90.0f);  // clockwise: the top left (red) goes to the top right
    Sprite* big = driver.add(Sprite::create("red.png"));
    big->setPosition(200, 100);
    big->setScale(0.5f, 2.0f);  // 50 x 80
    big->setColor(Color3B(255, 255, 0));
    Sprite* faded = driver.add(Sprite::create("quadrants.png"));
    faded->setPosition(320, 150);
    faded->setOpacity(128);
    Sprite* skewed = driver.add(Sprite::create("red.png"));
    skewed->setPosition(320, 40);
    skewed->setScale(0.2f, 0.5f);  // 20 x 20
    skewed->setSkewX(45.0f);       // x += y in image units before the scale: the top leans right
    driver.step(1);
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(70, 110)), 255, 0, 0));
    // The same quarter turn brings the bottom left, blue, to the top left.
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(50, 110)), 0, 0, 255));
    // Red tinted yellow stays red: the tint multiplies.
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(200, 135)), 255, 0, 0));
    // The scaled image covers y 60 to 140 and x 175 to 225, so 135 and 224 are inside while 55 and
    // 230 are just outside.
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(200, 55)), 0, 0, 0));
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(224, 100)), 0, 0, 0) == false);
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(230, 100)), 0, 0, 0));
    // Half opacity over black.
    EXPECT_TRUE(near(driver.pixelAt(Vec2(330, 140)), 128, 128, 128, 4));
    // Skew: near the top the shape is shifted right, near the bottom left.
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(330, 48)), 255, 0, 0));
    // Eight units above the centre are 16 image units at a scale of 0.5, and the skew shifts by 16
    // * 0.2 = 3.2 units. The 20-unit shape then covers x 313.2 to 333.2 here, and 306.8 to 326.8
    // eight units below the centre.
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(310, 48)), 0, 0, 0));
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(310, 32)), 255, 0, 0));
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(330, 32)), 0, 0, 0));
}

TEST_F(Drawing, CascadedOpacityReachesChildren)
{
    TestDriver driver(Size(100, 100));
    Node* parent = driver.add(Node::create());
    parent->setOpacity(128);
    Sprite* child = Sprite::create("red.png");
    child->setPosition(50, 50);
    parent->addChild(child);
    driver.step(1);
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(50, 50)), 255, 0, 0));
    // Until this is switched on, the parent's opacity leaves the child at full red. The opacity
    // set earlier takes effect with the next frame, giving 128 over black.
    parent->setCascadeOpacityEnabled(true);
    driver.step(1);
    EXPECT_TRUE(near(driver.pixelAt(Vec2(50, 50)), 128, 0, 0, 4));
}

TEST_F(Drawing, NineSliceKeepsItsCornersWhenStretched)
{
    TestDriver driver(Size(300, 200));
    Scale9Sprite* box = driver.add(Scale9Sprite::create("frame9.png", Rect(10, 10, 10, 10)));
    // A failed creation would give null, so the test stops here before using the box.
    ASSERT_NE(box, nullptr);
    box->setPreferredSize(Size(200, 100));
    box->setPosition(150, 100);
    driver.step(1);
    // The border stays 10 units thick; the centre stretches.
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(55, 100)), 0, 0, 0));
    // The box starts at x = 50 and its border ends at 60. Stretching the 30-unit image as a whole
    // would widen the border to about 67 units and make this point black.
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(65, 100)), 255, 255, 255));
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(150, 145)), 0, 0, 0));
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(150, 135)), 255, 255, 255));
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(200, 70)), 255, 255, 255));
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(245, 55)), 0, 0, 0));
}

TEST_F(Drawing, DrawNodeFillsAndBorders)
{
    TestDriver driver(Size(100, 100));
    driver.add(LayerColor::create(Color4B(255, 255, 255, 255)));
    DrawNode* d = driver.add(DrawNode::create());
    d->drawPolygon({Vec2(20, 20), Vec2(80, 20), Vec2(80, 80), Vec2(20, 80)}, Color4F(0, 0, 0, 0.3f), 2.0f,
                   Color4F(0, 0, 0, 1));
    driver.step(1);
    // Black at 0.3 over white leaves 255 * 0.7, about 178.
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(50, 50)), 178, 178, 178));
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(20.5f, 50)), 0, 0, 0));
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(10, 10)), 255, 255, 255));
}

TEST_F(Drawing, LabelDrawsItsTextInItsColour)
{
    TestDriver driver(Size(300, 100));
    Label* label = driver.add(Label::create("WWWW", "Helvetica-Bold", 40));
    ASSERT_NE(label, nullptr);
    label->setPosition(150, 50);
    label->setColor(Color3B(0, 255, 0));
    driver.step(1);
    int green = 0;
    // The exact shapes of the letters depend on the font, so the test counts clearly green pixels
    // along the middle row instead of checking fixed points. The limits leave out the soft edges.
    for (int x = 100; x < 200; ++x) {
        Color4B c = driver.pixelAt(Vec2(static_cast<float>(x), 50));
        if (c.g > 200 && c.r < 50) {
            ++green;
        }
    }
    EXPECT_GT(green, 10);
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(20, 50)), 0, 0, 0));
}

TEST_F(Drawing, FrameLargerThanTheWindowScalesTheDrawing)
{
    TestDriver driver(Size(100, 50), Size(200, 100));
    EXPECT_EQ(driver.director()->getWinSize(), Size(100, 50));
    EXPECT_EQ(driver.director()->getFrameSize(), Size(200, 100));
    Sprite* s = driver.add(Sprite::create("quadrants.png"));
    s->setPosition(50, 25);
    s->setScale(0.5f);  // 32 units, 64 pixels
    driver.step(1);
    // Direct pixel reads count frame pixels from the top, so (70, 40) is above the centre at (100,
    // 50) and shows the top left quarter. The unit point (42, 30) below is pixel (84, 40), in the
    // same quarter.
    EXPECT_TRUE(isColour(driver.director()->readPixel(70, 40), 255, 0, 0));
    EXPECT_TRUE(isColour(driver.director()->readPixel(130, 60), 255, 255, 255));
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(42, 30)), 255, 0, 0));
}

// Text on a frame of two pixels per unit is drawn at the frame's resolution: its pixels match the
// same text at twice the size on a frame of one pixel per unit, not a blown-up copy of the small
// text, whose soft edges would be twice as wide. Its size in units stays the one measured.
TEST_F(Drawing, TextStaysSharpOnAFrameLargerThanTheWindow)
{
    struct Coverage {
        int solid = 0;
        int soft = 0;
        Size size;
    };
    // Each call has its own driver with the same 400 by 200 pixel frame; only the window size
    // changes the number of pixels per unit, so the counts can be compared.
    auto draw = [](const Size& win, float fontSize) {
        TestDriver driver(win, Size(400, 200));
        Label* label = driver.add(Label::create("Wag", "Helvetica-Bold", fontSize));
        label->setPosition(win.width / 2, win.height / 2);
        driver.step(1);
        TestDriver::Frame frame = driver.captureFrame();
        Coverage c;
        c.size = label->getContentSize();
        for (int py = 0; py < frame.height; ++py) {
            for (int px = 0; px < frame.width; ++px) {
                // The text is white on black, so the red channel alone tells how far a pixel is
                // covered.
                const int v = frame.at(px, py).r;
                c.solid += v >= 224 ? 1 : 0;
                c.soft += v > 32 && v < 224 ? 1 : 0;
            }
        }
        return c;
    };
    // The reference and the last drawing both put letters 60 pixels high on the frame. The small
    // one only supplies the size in units that the label must report.
    const Coverage reference = draw(Size(400, 200), 60);
    const Coverage small = draw(Size(400, 200), 30);
    const Coverage hires = draw(Size(200, 100), 30);
    EXPECT_EQ(hires.size, small.size);
    // With nothing drawn, the tolerances below would be zero and two blank frames would match.
    ASSERT_GT(reference.solid, 0);
    EXPECT_NEAR(hires.solid, reference.solid, reference.solid * 0.1);
    EXPECT_NEAR(hires.soft, reference.soft, reference.soft * 0.25);
}

TEST_F(Drawing, ScreenshotIsAPngOfTheFrame)
{
    TestDriver driver(Size(64, 32));
    driver.add(LayerColor::create(Color4B(255, 0, 0, 255)));
    driver.step(1);
    TestDriver::Frame frame = driver.captureFrame();
    ASSERT_EQ(frame.width, 64);
    // Four bytes per pixel; the size is checked before a pixel is read from the buffer.
    ASSERT_EQ(frame.rgba.size(), 64u * 32u * 4u);
    EXPECT_TRUE(isColour(frame.at(10, 10), 255, 0, 0));
    ASSERT_NO_FATAL_FAILURE(enginetest::expectScreenshotSize(driver, "shot.png", 64, 32));
}

TEST_F(Drawing, UprightQuadsAndTurnedQuadsDrawAlike)
{
    // Upright quads go through SDL's blitter and turned ones through its triangles; a tinted,
    // faded image must look the same either way.
    TestDriver driver(Size(300, 100));
    driver.add(LayerColor::create(Color4B(0, 0, 80, 255)));
    Sprite* upright = driver.add(Sprite::create("quadrants.png"));
    Sprite* turned = driver.add(Sprite::create("quadrants.png"));
    for (Sprite* s : {upright, turned}) {
        s->setColor(Color3B(255, 128, 255));
        s->setOpacity(200);
    }
    upright->setPosition(75, 50);
    turned->setPosition(225, 50);
    // A hundredth of a degree is enough to take the other drawing path, yet moves the image's
    // corners by less than a hundredth of a unit.
    turned->setRotation(0.01f);
    driver.step(1);
    // The first four offsets are the middles of the quarters; the last lies outside the image,
    // where both sides must show the layer.
    for (Vec2 offset : {Vec2(-16, 16), Vec2(16, 16), Vec2(-16, -16), Vec2(16, -16), Vec2(40, 40)}) {
        Color4B a = driver.pixelAt(Vec2(75, 50) + offset);
        Color4B b = driver.pixelAt(Vec2(225, 50) + offset);
        EXPECT_TRUE(near(a, b.r, b.g, b.b, 2)) << offset.x << "," << offset.y;
    }
    // The red quarter keeps its red under the tint and is faded to 200; the layer's blue shows
    // through at 80 * 55 / 255, about 17.
    EXPECT_TRUE(near(driver.pixelAt(Vec2(59, 66)), 200, 0, 16, 3));
}

TEST_F(Drawing, NineSliceWithoutLeftAndTopCapsStretchesFromTheCorner)
{
    // Insets whose centre starts at the image's corner, as a button background may give them.
    TestDriver driver(Size(200, 100));
    // The middle part takes the first 20 of the image's 30 units each way, so the left and top
    // borders lie inside the part that stretches.
    Scale9Sprite* box = driver.add(Scale9Sprite::create("frame9.png", Rect(0, 0, 20, 20)));
    ASSERT_NE(box, nullptr);
    box->setPreferredSize(Size(100, 60));
    box->setPosition(100, 50);
    driver.step(1);
    // Only the right and bottom caps (10 units of border) keep their size.
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(145, 50)), 0, 0, 0));
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(100, 25)), 0, 0, 0));
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(125, 45)), 255, 255, 255));
    // The box covers x 50 to 150 and y 20 to 80. Its 20-unit middle part stretches to 90 by 50, so
    // the left border grows from 10 to 45 units and the top one to 25; this point is well inside
    // both.
    EXPECT_TRUE(isColour(driver.pixelAt(Vec2(60, 70)), 0, 0, 0));
}
