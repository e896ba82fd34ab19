#pragma once

#include "display/GameConfig.h"
#include "engine/FileUtils.h"
#include "engine/testing/TestDriver.h"
#include "ui/ActivityIndicator.h"
#include "ui/PopupManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace uitest {

// A folder of small images of known sizes under the names the widgets load, plus fonts, so the
// tests do not depend on the game's art.
class TestAssets {
public:
    static const std::string& root();
    // Writes a plain PNG of w x h pixels at an asset-relative name.
    static void writeImage(const std::string& relative, int w, int h);
    static void remove(const std::string& relative);
};

// An offscreen director with a running scene, the test assets as asset root, and a display
// configuration of font scale 1 without high-resolution images. Popups left listed are dropped.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    GameConfig* config() { return GameConfig::Ins(); }
    // Window points at fractions of the window.
    engine::Vec2 at(float fx, float fy) const;

    std::unique_ptr<engine::TestDriver> driver;
    float W = 1280.0f;
    float H = 720.0f;
};

}  // namespace uitest
