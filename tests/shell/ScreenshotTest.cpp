/*
 * Runs the app in a landscape and a portrait window and judges what is drawn by reading pixels and
 * node boxes. The fixture sizes the window, sets a user name and launches; a test then steps the
 * driver so the scene is drawn, saves a screenshot and probes chosen points. Colour tests tell
 * felt from red buttons, and box tests in window coordinates check that titles and buttons keep
 * clear of each other. Probe points are derived from window or node sizes, so the same checks hold
 * for both shapes.
 */
#include "shell/ShellTestSupport.h"

#include "app/EditUserNamePopup.h"
#include "app/MainMenuLayer.h"
#include "app/ProfilePicCell.h"
#include "app/SceneManager.h"
#include "app/SelectProfilePicPopup.h"
#include "display/GameConfig.h"
#include "display/UserPreferences.h"
#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/TableView.h"
#include "screens/CardSprite.h"
#include "ui/PopupManager.h"

#include <string>

using engine::Color4B;
using engine::Vec2;

namespace {

// Compares channels with each other instead of with one fixed colour, so shading of the felt still
// passes. (20, 90, 50) is felt because 90 > 50 and 90 > 60; a grey (90, 90, 90) is not.
bool greenFelt(const Color4B& c)
{
    return c.g > c.r + 30 && c.g > c.b + 10;
}

bool redButton(const Color4B& c)
{
    return c.r > c.g + 60 && c.r > c.b + 60;
}

// A node's box in window coordinates.
engine::Rect worldBox(const engine::Node* node)
{
    // The bounding box is in the parent's space, so the parent does the conversion and the node
    // must have one. Converting both corners carries any scaling into the width and height.
    const engine::Rect box = node->getBoundingBox();
    const Vec2 low = node->getParent()->convertToWorldSpace(Vec2(box.getMinX(), box.getMinY()));
    const Vec2 high = node->getParent()->convertToWorldSpace(Vec2(box.getMaxX(), box.getMaxY()));
    return engine::Rect(low.x, low.y, high.x - low.x, high.y - low.y);
}

// The margin shrinks the outer box on all four sides: with an outer span of 0 to 100 and a margin
// of 10, the inner one must lie within 10 to 90. At margin 0 touching edges still count as inside.
bool inside(const engine::Rect& inner, const engine::Rect& outer, float margin)
{
    return inner.getMinX() >= outer.getMinX() + margin && inner.getMaxX() <= outer.getMaxX() - margin &&
           inner.getMinY() >= outer.getMinY() + margin && inner.getMaxY() <= outer.getMaxY() - margin;
}

// The title is inside the panel and clear of the close button.
void expectTitleClear(const Popup* popup)
{
    SCOPED_TRACE(popup->titleLabel->getString());
    const engine::Rect title = worldBox(popup->titleLabel);
    EXPECT_TRUE(inside(title, worldBox(popup->background), 0.0f));
    EXPECT_FALSE(title.intersectsRect(worldBox(popup->closeButton)));
}

}  // namespace

class ScreenshotTest : public ShellTest, public testing::WithParamInterface<engine::Size> {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Window shape and name are set before launch(), so the app starts up with both.
        useWindow(GetParam());
        UserPreferences::getInstance()->setUsername("Bo");
        launch();
    }
};

TEST_P(ScreenshotTest, TheMenuShowsItsButtonsOnTheFelt)
{
    driver->step(30);
    ASSERT_TRUE(driver->saveScreenshot("shell_menu_" + sizeName(GetParam()) + ".png"));
    MainMenuLayer* menu = findFirst<MainMenuLayer>();
    ASSERT_NE(menu, nullptr);
    // The menu's area, fitted into whatever window the app has.
    const engine::Size win = driver->director()->getWinSize();
    EXPECT_TRUE(greenFelt(driver->pixelAt(Vec2(win.width * 0.1f, win.height * 0.9f))));
    EXPECT_TRUE(greenFelt(driver->pixelAt(Vec2(win.width * 0.1f, win.height * 0.1f))));
    for (engine::ControlButton* button : {menu->entryButton("Play online"), menu->entryButton("Change Name"), menu->entryButton("Change ProfilePic")}) {
        const engine::Rect box = button->getBoundingBox();
        // Beside the text, inside the rim.
        const Vec2 inside = button->getParent()->convertToWorldSpace(
            Vec2(box.getMinX() + box.size.width * 0.08f, box.getMidY()));
        EXPECT_TRUE(redButton(driver->pixelAt(inside))) << button->getTitleLabel()->getString();
    }
}

TEST_P(ScreenshotTest, TheTableShowsTheDeckAndItsControlsOnTheFelt)
{
    SceneManager::getInst()->changeScene(SCENE_GAME_TABLE);
    driver->step(30);
    ASSERT_TRUE(driver->saveScreenshot("shell_table_" + sizeName(GetParam()) + ".png"));
    auto cards = driver->findAll<CardSprite>();
    // Stops the test here if cards are missing, so cards.back() below never runs on an empty list.
    ASSERT_EQ(cards.size(), 52u);
    // The deck shows a card back, which is not felt.
    const Color4B back = driver->pixelAt(engine::TestDriver::worldCentre(cards.back()));
    EXPECT_FALSE(greenFelt(back));
    // Several colours: the board, the buttons and the pictures are drawn over the felt.
    const engine::Size win = driver->director()->getWinSize();
    int felt = 0;
    int other = 0;
    // Samples a grid of points 16 apart, starting 8 in from the edges. A 1280 by 720 area gives 80
    // by 45, or 3600 samples.
    for (float y = 8.0f; y < win.height; y += 16.0f) {
        for (float x = 8.0f; x < win.width; x += 16.0f) {
            (greenFelt(driver->pixelAt(Vec2(x, y))) ? felt : other) += 1;
        }
    }
    // Together the two bounds keep the other colours between one eleventh and one half of the
    // samples: 328 to 1799 of 3600.
    EXPECT_GT(felt, other) << "mostly felt";
    EXPECT_GT(other * 10, felt) << "with plenty drawn over it";
}

TEST_P(ScreenshotTest, TheProfilePopupsStandOverTheMenu)
{
    driver->step(30);
    MainMenuLayer* menu = findFirst<MainMenuLayer>();
    ASSERT_NE(menu, nullptr);
    driver->tapNode(menu->entryButton("Change Name"));
    EditUserNamePopup* name = findFirst<EditUserNamePopup>();
    ASSERT_NE(name, nullptr);
    driver->step(30);
    ASSERT_TRUE(driver->saveScreenshot("shell_name_popup_" + sizeName(GetParam()) + ".png"));
    // The typed name stands out light on the dark field.
    driver->tapNode(name->m_editBox);
    driver->typeText("WWWW");
    driver->step(2);
    const engine::Label* typed = name->m_editBox->getDisplayLabel();
    int light = 0;
    // Walks along the middle height of the text one unit at a time, counting light pixels where
    // the row crosses the strokes of the letters.
    for (float x = 0.0f; x < typed->getContentSize().width; x += 1.0f) {
        const Color4B c = driver->pixelAt(typed->convertToWorldSpace(Vec2(x, typed->getContentSize().height / 2.0f)));
        light += (c.r > 200 && c.g > 200 && c.b > 170) ? 1 : 0;
    }
    EXPECT_GT(light, 8) << "readable letters";
    expectTitleClear(name);
    // The name popup stands over the menu, so it goes before the next menu button is tapped. Its
    // pointer is not used after this.
    PopupManager::getInstance()->removePopup(name);

    driver->tapNode(menu->entryButton("Change ProfilePic"));
    SelectProfilePicPopup* pictures = findFirst<SelectProfilePicPopup>();
    ASSERT_NE(pictures, nullptr);
    driver->step(30);
    // The cast gives null both for an absent cell and for one of another type, and the assertion
    // below catches either.
    auto* cell = dynamic_cast<ProfilePicCell*>(pictures->m_tableView->cellAtIndex(1));
    ASSERT_NE(cell, nullptr);
    driver->tapNode(cell);
    driver->step(10);
    ASSERT_TRUE(driver->saveScreenshot("shell_picture_popup_" + sizeName(GetParam()) + ".png"));
    EXPECT_FALSE(greenFelt(driver->pixelAt(engine::TestDriver::worldCentre(cell->m_picture))));
    const Vec2 tickAt = engine::TestDriver::worldCentre(cell->m_tick);
    const Color4B ticked = driver->pixelAt(tickAt);
    // Reads the same point with and without the tick. The step in between redraws the frame;
    // without it the second read would see the old picture.
    cell->setTickVisible(false);
    driver->step();
    EXPECT_NE(driver->pixelAt(tickAt), ticked) << "the tick is drawn";
    cell->setTickVisible(true);

    expectTitleClear(pictures);
    // "OK" as every popup says it, on a button inside the panel's frame and clear of the pictures.
    const auto labels = driver->findAll<engine::Label>(pictures->m_okButton);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->getString(), "OK");
    const engine::Rect ok = worldBox(pictures->m_okButton);
    // The frame's width grows with the font scale: at a scale of 2 the button must stay 18 inside
    // the panel.
    const float frame = 9.0f * GameConfig::Ins()->m_fontScale;
    EXPECT_TRUE(inside(ok, worldBox(pictures->background), frame));
    EXPECT_FALSE(ok.intersectsRect(worldBox(pictures->m_tableView)));
}

TEST_P(ScreenshotTest, NothingBehindAPopupCanBeReadThroughIt)
{
    driver->step(30);
    MainMenuLayer* menu = findFirst<MainMenuLayer>();
    ASSERT_NE(menu, nullptr);
    // The picture popup's panel lies over the menu's buttons: where a button's red shows beside the
    // panel's words before, the panel's own colour shows after.
    const Vec2 probe = engine::TestDriver::worldCentre(menu->entryButton("Change Name")) -
                       Vec2(menu->entryButton("Change Name")->getContentSize().width * 0.42f, 0.0f);
    // The probe lies 42% of the button's width left of its centre, which is 8% in from the left
    // edge when drawn unscaled. Finding red here proves that a button is under the point before
    // the popup covers it.
    ASSERT_TRUE(redButton(driver->pixelAt(probe)));
    driver->tapNode(menu->entryButton("Change ProfilePic"));
    SelectProfilePicPopup* pictures = findFirst<SelectProfilePicPopup>();
    ASSERT_NE(pictures, nullptr);
    driver->step(30);
    // If the panel did not cover the probe, the comparison at the end would say nothing about the
    // panel.
    ASSERT_TRUE(inside(engine::Rect(probe.x, probe.y, 1.0f, 1.0f), worldBox(pictures->background), 10.0f));
    const Color4B covered = driver->pixelAt(probe);
    // Draws one frame with both hidden, then brings back the popup alone. The menu is now the one
    // thing missing compared with the first reading, so even a slightly see-through panel would
    // change the colour.
    pictures->setVisible(false);
    menu->setVisible(false);
    driver->step();
    pictures->setVisible(true);
    driver->step();
    EXPECT_EQ(driver->pixelAt(probe), covered) << "the menu makes no difference under the panel";
}

// The suffix of each test name comes from sizeName, as in the screenshot file names, so a failure
// can be matched to its pictures.
INSTANTIATE_TEST_SUITE_P(BothWindowShapes, ScreenshotTest,
                         testing::Values(engine::Size(1280.0f, 720.0f), engine::Size(720.0f, 1280.0f)),
                         [](const testing::TestParamInfo<engine::Size>& info) { return ShellTest::sizeName(info.param); });
