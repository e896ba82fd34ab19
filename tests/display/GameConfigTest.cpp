/*
 * Checks how display settings are derived from two sizes: the frame, passed first, and the window,
 * passed second. The frame's height sets the text scale and its width picks the image set, while
 * the window's height sets the padding. Most tests build a configuration directly; the last one
 * goes through the shared instance, which takes both sizes from the director when it is reloaded.
 */
#include "display/GameConfig.h"
#include "engine/Director.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(GameConfig, ScalesFollowTheFrameHeight) {
    const struct {
        float height;
        float fontScale;
        float mediumSize;
        float xlargeSize;
    } cases[] = {
        {720.0f, 1.0859f, 30.41f, 43.44f},
        {640.0f, 1.0f, 28.0f, 40.0f},
        {320.0f, 0.6156f, 17.24f, 24.62f},
        {1600.0f, 1.8991f, 53.17f, 75.96f},
        {1740.0f, 2.0f, 56.0f, 80.0f},  // (1740 / 640) ^ 0.7 is just over 2
        {4000.0f, 2.0f, 56.0f, 80.0f},
    };
    // The font scale is (height / 640) ^ 0.7, capped at 2: for 720 that is 1.125 ^ 0.7 = 1.0859,
    // so a medium size of 28 becomes 30.41. The plain height scale has no cap and reaches 6.25 at
    // a height of 4000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        GameConfig config(engine::Size(1280.0f, c.height), engine::Size(1280.0f, c.height));
        EXPECT_NEAR(config.m_fontScale, c.fontScale, 0.0005f);
        EXPECT_FLOAT_EQ(config.m_halfFontScale, config.m_fontScale * 0.5f);
        EXPECT_FLOAT_EQ(config.m_heightScale, c.height / 640.0f);
        EXPECT_NEAR(config.getAbsoluteFontSize(FONTSIZE_MEDIUM), c.mediumSize, 0.01f);
        EXPECT_NEAR(config.getAbsoluteFontSize(FONTSIZE_XLARGE), c.xlargeSize, 0.01f);
    }
    GameConfig capped(engine::Size(800.0f, 4000.0f), engine::Size(800.0f, 4000.0f));
    EXPECT_EQ(capped.m_fontScale, 2.0f);
    EXPECT_EQ(capped.getAbsoluteFontSize(FONTSIZE_XLARGE), 80.0f);
}

TEST(GameConfig, EveryFontSizeClassHasItsBaseSize) {
    // At a height of 640 the scale is exactly 1, so the base sizes come out unmultiplied and can
    // be compared exactly.
    GameConfig config(engine::Size(960.0f, 640.0f), engine::Size(960.0f, 640.0f));
    EXPECT_EQ(config.getAbsoluteFontSize(FONTSIZE_TINY), 15.0f);
    EXPECT_EQ(config.getAbsoluteFontSize(FONTSIZE_SMALL), 24.0f);
    EXPECT_EQ(config.getAbsoluteFontSize(FONTSIZE_MEDIUM), 28.0f);
    EXPECT_EQ(config.getAbsoluteFontSize(FONTSIZE_LARGE), 34.0f);
    EXPECT_EQ(config.getAbsoluteFontSize(FONTSIZE_XLARGE), 40.0f);
    // Values outside the named sizes give 0, not the nearest size.
    EXPECT_EQ(config.getAbsoluteFontSize(static_cast<FontSize>(5)), 0.0f);
    EXPECT_EQ(config.getAbsoluteFontSize(static_cast<FontSize>(-1)), 0.0f);
}

TEST(GameConfig, HighResolutionImagesAboveTwelveHundredOrAtExactlyFiveHundred) {
    const struct {
        float width;
        bool highRes;
    } cases[] = {
        {320.0f, false}, {499.0f, false}, {500.0f, true},    {501.0f, false},  {800.0f, false},
        {1200.0f, false}, {1200.5f, true}, {1280.0f, true}, {2048.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        GameConfig config(engine::Size(c.width, 720.0f), engine::Size(c.width, 720.0f));
        EXPECT_EQ(config.m_useHighResAssets, c.highRes);
    }
}

TEST(GameConfig, NamesPadAndPicturesAndTheLoggedFrameSize) {
    // The capture must exist before the configuration is built, because the constructor itself
    // logs the frame size.
    engine::LogCapture logs;
    GameConfig config(engine::Size(1280.0f, 720.0f), engine::Size(640.0f, 360.0f));
    EXPECT_EQ(logs.lines(), std::vector<std::string>{"frameSize = 1280.000000x720.000000"});
    EXPECT_EQ(config.m_winSize, engine::Size(640.0f, 360.0f));
    // The pad is 5 units per 320 of window height, here 5.625; taken from the frame it would be
    // 11.25.
    EXPECT_FLOAT_EQ(config.getDefaultPad(), 360.0f * 5.0f / 320.0f);
    EXPECT_NEAR(config.m_fontScale, 1.0859f, 0.0005f) << "text follows the frame, not the window";
    EXPECT_EQ(config.m_highResFolder, "assets_highres/");
    EXPECT_EQ(config.getFontName("arial"), "fonts/arial.ttf");
    EXPECT_EQ(config.getFontName("GROBOLD"), "fonts/GROBOLD.ttf");
    EXPECT_EQ(config.getNumberOfProfilePics(), 7);
}

TEST(GameConfig, TheSingletonReadsTheDirectorsSizes) {
    engine::Director* director = engine::Director::getInstance();
    director->setWinSize(engine::Size(1280.0f, 720.0f));
    director->setFrameSize(engine::Size(500.0f, 1600.0f));
    GameConfig::reload();
    GameConfig* config = GameConfig::Ins();
    EXPECT_TRUE(config->m_useHighResAssets);
    EXPECT_NEAR(config->m_fontScale, 1.8991f, 0.0005f);
    EXPECT_EQ(config->m_winSize, engine::Size(1280.0f, 720.0f));

    director->setFrameSize(engine::Size(800.0f, 640.0f));
    GameConfig::reload();
    EXPECT_EQ(GameConfig::Ins(), config) << "reloading keeps the singleton where it is";
    // The window is still 1280 wide, which would select the high-resolution images, so false here
    // shows that the frame's width of 800 decides.
    EXPECT_FALSE(config->m_useHighResAssets);
    EXPECT_FLOAT_EQ(config->m_fontScale, 1.0f);
}

}  // namespace
