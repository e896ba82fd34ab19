/*
 * Keeps the one display configuration and derives its scales. The constructor works them out once,
 * and the getters only read them. A reload changes the values behind a pointer already held, but
 * sizes copied out earlier stay old, so screens must be laid out again.
 */
#include "display/GameConfig.h"

#include "engine/Director.h"
#include "engine/Log.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Returned by reference so that Ins and both reloads fill the same pointer; being local, it is set
// up on the first call.
std::unique_ptr<GameConfig>& instance() {
    static std::unique_ptr<GameConfig> config;
    return config;
}

std::unique_ptr<GameConfig> fromDirector() {
    engine::Director* director = engine::Director::getInstance();
    return std::make_unique<GameConfig>(director->getFrameSize(), director->getWinSize());
}

}  // namespace

GameConfig* GameConfig::Ins() {
    std::unique_ptr<GameConfig>& config = instance();
    if (!config) {
        config = fromDirector();
    }
    return config.get();
}

// Assigns in place, so pointers taken from Ins() stay valid.
void GameConfig::reload() {
    std::unique_ptr<GameConfig>& config = instance();
    if (config) {
        *config = *fromDirector();
    } else {
        config = fromDirector();
    }
}

void GameConfig::reload(const DesignArea& area) {
    std::unique_ptr<GameConfig>& config = instance();
    // The art frame is 720 high, so the font scale is (720 / 640) ^ 0.7, about 1.09, whatever the
    // area.
    GameConfig fresh(DesignArea::kArtFrame, area.size);
    if (config) {
        *config = fresh;
    } else {
        config = std::make_unique<GameConfig>(fresh);
    }
}

GameConfig::GameConfig(const engine::Size& frameSize, const engine::Size& winSize) {
    engine::log("frameSize = %fx%f", frameSize.width, frameSize.height);
    m_useHighResAssets = frameSize.width > 1200.0f || frameSize.width == 500.0f;
    // The cap of 2 takes hold at a frame height of about 1723.
    m_fontScale = std::min(2.0f, std::pow(frameSize.height / 640.0f, 0.7f));
    m_halfFontScale = m_fontScale * 0.5f;
    m_heightScale = frameSize.height / 640.0f;
    m_highResFolder = "assets_highres/";
    m_winSize = winSize;
}

float GameConfig::getAbsoluteFontSize(FontSize size) const {
    // Indexed by FontSize, so the order must match the enum.
    static const float kBaseSizes[] = {15.0f, 24.0f, 28.0f, 34.0f, 40.0f};
    if (size < FONTSIZE_TINY || size > FONTSIZE_XLARGE) {
        return 0.0f;
    }
    return kBaseSizes[size] * m_fontScale;
}

float GameConfig::getDefaultPad() const {
    // A window 720 units high gives 11.25.
    return m_winSize.height * 5.0f / 320.0f;
}

std::string GameConfig::getFontName(const std::string& name) const {
    return "fonts/" + name + ".ttf";
}

int GameConfig::getNumberOfProfilePics() const {
    return 7;
}
