/*
 * Builds the game's widgets and popups from its real art and checks that each one is made, with
 * its images found. Both tests follow one order: skip if the art is absent, set the asset root,
 * create the driver, reload the display configuration, and only then create widgets. Popups are
 * listed in the shared PopupManager, which outlives the local driver, so both tests end by
 * emptying it.
 */
#include "display/GameConfig.h"
#include "engine/ControlButton.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/testing/TestDriver.h"
#include "ui/ActivityIndicator.h"
#include "ui/GenericTextPopup.h"
#include "ui/GenericTwoButtonPopup.h"
#include "ui/PopupManager.h"
#include "ui/VoCircleTimer.h"
#include "ui/VoMenuItem.h"
#include "ui/VoSpotLight.h"
#include "ui/VoUI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Every widget and popup made from the game's own art on a 1280 x 720 display, so a name that the
// art and the code spell differently shows up here. Set CRIB_UI_SCREENSHOT to a file name to keep
// a picture of the result.
TEST(RealArt, EveryWidgetAndPopupIsMadeFromTheGamesArt)
{
    // One known image stands for the whole set. The check comes before the shared asset root is
    // changed, so a skipped test leaves that root as it was.
    if (!std::filesystem::exists(std::string(CRIB_GAME_ASSETS) + "/popup/background_small.png")) {
        GTEST_SKIP() << "the game's art is not built";
    }
    engine::FileUtils::getInstance()->setAssetRoot(CRIB_GAME_ASSETS);
    engine::TestDriver driver;
    GameConfig::reload();
    GameConfig* config = GameConfig::Ins();
    // The high-resolution lookup needs this flag, so the check on the timer slice further down
    // would mean nothing without it.
    ASSERT_TRUE(config->m_useHighResAssets);
    const engine::Size win = config->m_winSize;

    VoCircleTimer* timer = driver.add(VoCircleTimer::create());
    ASSERT_NE(timer, nullptr);
    timer->setPosition(win.width * 0.8f, win.height * 0.2f);
    timer->startTimer(20.0f);
    VoSprite* slice = VoSprite::create("timer/circle_slice.png");
    ASSERT_NE(slice, nullptr);
    // True only if a twin was found under assets_highres; a fallback to the plain image would
    // still give a sprite, but with this flag false.
    EXPECT_TRUE(slice->getIsHighRes());
    VoSpotLight* spot = driver.add(VoSpotLight::create());
    ASSERT_NE(spot, nullptr);
    spot->focusAt(engine::Rect(win.width * 0.1f, win.height * 0.1f, 100.0f, 100.0f));

    engine::ControlButton* play = VoUI::getButtonWithText("Play", config->getFontName("arial").c_str(), FONTSIZE_XLARGE);
    ASSERT_NE(play, nullptr);
    // getButtonWithText sets cap insets of 300 x 88 on this background, so the image must be at
    // least that large.
    const engine::Size original = play->getBackgroundSprite()->getOriginalSize();
    EXPECT_GE(original.width, 300.0f);
    EXPECT_GE(original.height, 88.0f);
    driver.add(play)->setPosition(win.width * 0.2f, win.height * 0.8f);
    EXPECT_NE(VoMenuItem::create("popup/close_button.png", VoMenuItem::Callback()), nullptr);

    ASSERT_NE(GenericTextPopup::show(0, "You Win", "Congratulations !! You Won the game!!"), nullptr);
    driver.stepFor(0.5f);
    // getenv gives null when the variable is unset, and then no picture is taken.
    if (const char* path = std::getenv("CRIB_UI_SCREENSHOT")) {
        EXPECT_TRUE(driver.saveScreenshot(path));
    }
    ASSERT_NE(GenericTwoButtonPopup::show("QUIT", "Do you want to quit the game?", "YES", "NO"), nullptr);
    ActivityIndicator::show("Finding another player. Expected time 17 seconds");
    ASSERT_NE(ActivityIndicator::current(), nullptr);
    // The activity indicator is listed as a popup too, which makes three with the two generic
    // ones.
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 3);
    driver.step(1);
    ActivityIndicator::hide();
    PopupManager::getInstance()->removeAll();
}

// A message longer than a line wraps inside the panel's frame instead of running over it.
TEST(RealArt, APopupsMessageStaysInsideThePanelsFrame)
{
    if (!std::filesystem::exists(std::string(CRIB_GAME_ASSETS) + "/popup/background_small.png")) {
        GTEST_SKIP() << "the game's art is not built";
    }
    engine::FileUtils::getInstance()->setAssetRoot(CRIB_GAME_ASSETS);
    engine::TestDriver driver;
    GameConfig::reload();
    const std::string message = "Do you want to quit the game?";
    // Both carry the same message under a different title, so one loop can find and check the
    // message in either.
    Popup* popups[] = {GenericTwoButtonPopup::show("QUIT", message.c_str(), "YES", "NO"),
                       GenericTextPopup::show("QUIT", message.c_str())};
    driver.stepFor(0.5f);
    for (Popup* popup : popups) {
        ASSERT_NE(popup, nullptr);
        const engine::Size panel = popup->background->getContentSize();
        const engine::Label* text = nullptr;
        for (engine::Node* child : popup->background->getChildren()) {
            auto* label = dynamic_cast<engine::Label*>(child);
            // The title is a label as well, so it is ruled out by pointer and the message is
            // matched by its full string. Children that are not labels give null from the cast.
            if (label != nullptr && label != popup->titleLabel && label->getString() == message) {
                text = label;
            }
        }
        ASSERT_NE(text, nullptr) << popup->getDescription();
        // The label is a direct child of the background, so its box can be held against the
        // panel's own width. On a panel 600 wide it must lie between 30 and 570.
        const engine::Rect box = text->getBoundingBox();
        // The art's frame and its inner line take about a twentieth of the width on each side.
        EXPECT_GE(box.getMinX(), 0.05f * panel.width);
        EXPECT_LE(box.getMaxX(), 0.95f * panel.width);
        // Two lines or more show that the text fits because it wrapped, not because it was short
        // or shrunk.
        EXPECT_GE(text->getLines().size(), 2u);
    }
    PopupManager::getInstance()->removeAll();
}

}  // namespace
