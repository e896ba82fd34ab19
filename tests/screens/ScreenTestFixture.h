#pragma once

#include "display/GameConfig.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <memory>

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
