#include "display/DesignArea.h"
#include "display/GameConfig.h"

#include <gtest/gtest.h>

namespace {

TEST(DesignArea, TheWindowsShapeChoosesTheArea)
{
    const struct {
        engine::Size window;
        bool portrait;
        engine::Size area;
    } cases[] = {
        {{1280, 720}, false, {1280, 720}},
        {{2400, 1080}, false, {1280, 720}},
        // Square is not upright.
        {{800, 800}, false, {1280, 720}},
        // A phone held upright: as tall as its shape.
        {{390, 844}, true, {512, 1108}},
        {{1170, 2532}, true, {512, 1108}},
        // Shorter than 1:2 keeps 1:2, with bars at the sides; longer than 1:2.5 keeps 1:2.5.
        {{720, 1280}, true, {512, 1024}},
        {{801, 800 * 1.01f}, true, {512, 1024}},
        {{300, 1000}, true, {512, 1280}},
        {{0, 0}, false, {1280, 720}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.window.width) + "x" + std::to_string(c.window.height));
        const DesignArea area = DesignArea::forWindow(c.window);
        EXPECT_EQ(area.isPortrait(), c.portrait);
        EXPECT_EQ(area.size, c.area);
    }
}

TEST(DesignArea, ArtAndTextKeepTheirSizeInEitherOrientation)
{
    GameConfig::reload(DesignArea::forWindow(engine::Size(1280, 720)));
    const GameConfig landscape = *GameConfig::Ins();
    GameConfig::reload(DesignArea::forWindow(engine::Size(390, 844)));
    const GameConfig* portrait = GameConfig::Ins();
    EXPECT_FALSE(landscape.isPortrait());
    EXPECT_TRUE(portrait->isPortrait());
    EXPECT_EQ(portrait->m_winSize, engine::Size(512, 1108));
    EXPECT_FLOAT_EQ(portrait->m_fontScale, landscape.m_fontScale);
    EXPECT_EQ(portrait->m_useHighResAssets, landscape.m_useHighResAssets);
    // The smallest text on a phone 390 points wide: at least 12 points.
    EXPECT_GE(portrait->getAbsoluteFontSize(FONTSIZE_TINY) * 390.0f / 512.0f, 12.0f);
    GameConfig::reload();
}

}  // namespace
