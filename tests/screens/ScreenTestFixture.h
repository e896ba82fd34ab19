#pragma once

#include "display/GameConfig.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// Where a node's content is drawn in the window: the box round its four transformed corners.
inline engine::Rect worldRect(const engine::Node* node)
{
    const engine::Size size = node->getContentSize();
    const engine::Vec2 corners[] = {node->convertToWorldSpace(engine::Vec2(0, 0)),
                                    node->convertToWorldSpace(engine::Vec2(size.width, 0)),
                                    node->convertToWorldSpace(engine::Vec2(0, size.height)),
                                    node->convertToWorldSpace(engine::Vec2(size.width, size.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const engine::Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return engine::Rect(minX, minY, maxX - minX, maxY - minY);
}

// Two boxes share more than a hairline of their insides.
inline bool overlap(const engine::Rect& a, const engine::Rect& b)
{
    const float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    const float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return w > 1.0f && h > 1.0f;
}

inline bool inside(const engine::Rect& box, const engine::Size& win)
{
    return box.getMinX() >= 0.0f && box.getMinY() >= 0.0f && box.getMaxX() <= win.width && box.getMaxY() <= win.height;
}

// Base of the screen tests: stored settings in memory, the game's own art, an offscreen director and a
// display configuration read afresh for its window.
class ScreenTestFixture : public ::testing::Test {
protected:
    void openScreens(const engine::Size& win = engine::Size(1280.0f, 720.0f))
    {
        engine::UserDefault::getInstance()->useMemory();
        engine::FileUtils::getInstance()->setAssetRoot(CRIB_GAME_ASSETS);
        driver = std::make_unique<engine::TestDriver>(win);
        GameConfig::reload();
    }

    // Drops the director and leaves the display configuration as the next test expects to find it.
    void closeScreens()
    {
        driver.reset();
        GameConfig::reload();
    }

    std::unique_ptr<engine::TestDriver> driver;
};
