#include "DemoScene.h"
#include "TestImages.h"

#include "engine/Scene.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace engine;

namespace {
::testing::AssertionResult looksLike(const Color4B& c, int r, int g, int b, int tolerance = 12)
{
    if (std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << int(c.r) << "," << int(c.g) << "," << int(c.b)
                                         << "), wanted about (" << r << "," << g << "," << b << ")";
}
}  // namespace

TEST(DemoScene, ScreenshotShowsEveryKindOfNodeWhereItBelongs)
{
    TestDriver driver;
    driver.runScene(makeDemoScene(false));
    driver.step(1);
    ASSERT_NO_FATAL_FAILURE(enginetest::expectScreenshotSize(driver, "demo.png", 1280, 720));

    EXPECT_TRUE(looksLike(driver.pixelAt(Vec2(20, 20)), 20, 90, 50));      // the green background
    EXPECT_TRUE(looksLike(driver.pixelAt(Vec2(110, 550)), 255, 255, 255));  // plain card, white
    EXPECT_TRUE(looksLike(driver.pixelAt(Vec2(140, 500)), 208, 24, 40));    // its red diamond
    EXPECT_TRUE(looksLike(driver.pixelAt(Vec2(910, 550)), 255, 255, 0));    // tinted yellow
    // Faded: white at 100/255 over the green.
    EXPECT_TRUE(looksLike(driver.pixelAt(Vec2(1110, 550)), 20 + (235 * 100) / 255, 90 + (165 * 100) / 255,
                          50 + (205 * 100) / 255));
    // Rotated 30 degrees clockwise: the top right corner swings down and right.
    EXPECT_TRUE(looksLike(driver.pixelAt(Vec2(385, 520)), 255, 255, 255));
    EXPECT_TRUE(looksLike(driver.pixelAt(Vec2(280, 570)), 20, 90, 50));
    // Skewed: the top edge leans right, so the top left is background and the top right is card.
    EXPECT_TRUE(looksLike(driver.pixelAt(Vec2(680, 560)), 20, 90, 50));
    EXPECT_TRUE(looksLike(driver.pixelAt(Vec2(800, 560)), 255, 255, 255));
    // The button's panel, the first table row and the text box.
    EXPECT_TRUE(looksLike(driver.pixelAt(Vec2(100, 220)), 40, 80, 200));
    EXPECT_TRUE(looksLike(driver.pixelAt(Vec2(480, 300)), 242, 217, 140));
    EXPECT_TRUE(looksLike(driver.pixelAt(Vec2(1190, 220)), 40, 80, 200));
    // The table is clipped to its view: below it is background.
    EXPECT_TRUE(looksLike(driver.pixelAt(Vec2(600, 50)), 20, 90, 50));
}
