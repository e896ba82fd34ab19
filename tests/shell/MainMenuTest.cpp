/*
 * Checks the main menu and the popups it leads to: the name, the picture, the settings and the
 * question before leaving. The fixture launches the app without setting a name, which matters
 * because the playing entries lead to the name popup until there is one. The name and picture
 * popups are mostly opened through the settings, so closing them leaves one popup, the settings,
 * still active. Names and pictures are stored as they are chosen, before OK is pressed, so the
 * tests read the preferences straight after each input. The menu's layout is also tried by itself,
 * for each number of entries and several windows, without an app.
 */
#include "shell/ShellTestSupport.h"

#include "app/EditUserNamePopup.h"
#include "app/MainMenuLayer.h"
#include "app/MenuEntry.h"
#include "app/MenuLayout.h"
#include "app/ProfilePicCell.h"
#include "app/SceneManager.h"
#include "app/SelectProfilePicPopup.h"
#include "app/SettingsPopup.h"
#include "display/UserPreferences.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/UserDefault.h"
#include "engine/Label.h"
#include "screens/CardLayer.h"
#include "server/ServerConfig.h"
#include "ui/GenericTwoButtonPopup.h"
#include "ui/PopupManager.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using engine::Vec2;

namespace {

// Every entry of the menu that needs a name.
const char* const kNamedEntries[] = {"Play the computer", "Play online", "Play a friend", "Join a friend"};

}  // namespace

// Starts each test at the menu with its opening movements over. Tests that need a name set it
// themselves.
class MainMenuTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        launch();
        menu = findFirst<MainMenuLayer>();
        ASSERT_NE(menu, nullptr);
        // Gives the menu's buttons time to reach their places, since taps go to where a node is at
        // that moment.
        driver->step(20);
    }

    EditUserNamePopup* openNamePopup()
    {
        // The button is passed as a pointer to a member, because the settings popup it belongs to
        // does not exist until the helper has opened it.
        tapInSettings(&SettingsPopup::m_nameButton);
        return findFirst<EditUserNamePopup>();
    }

    // Valid while this menu is on the screen. After a change of scene it has to be found again, as
    // the test of "Rate Us" does.
    MainMenuLayer* menu = nullptr;
};

TEST_F(MainMenuTest, TheMenuFillsTheWindowWithItsButtonsInAColumn)
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Rect bg = menu->m_background->getBoundingBox();
    EXPECT_NEAR(bg.size.width, win.width, 0.5f);
    EXPECT_NEAR(bg.size.height, win.height, 0.5f);
    const Vec2 play = engine::TestDriver::worldCentre(menu->entryButton("Play the computer"));
    const Vec2 online = engine::TestDriver::worldCentre(menu->entryButton("Play online"));
    const Vec2 settings = engine::TestDriver::worldCentre(menu->entryButton("Settings"));
    // The entries' block, of one column or more, is centred.
    float leftmost = win.width;
    // The two start at the opposite edges, so the first button replaces both. With columns centred
    // at 400 and 880 in a window 1280 wide, the middle is (400 + 880) / 2 = 640, half the width;
    // with one column both values are the same.
    float rightmost = 0.0f;
    for (engine::ControlButton* button : menu->entryButtons()) {
        leftmost = std::min(leftmost, engine::TestDriver::worldCentre(button).x);
        rightmost = std::max(rightmost, engine::TestDriver::worldCentre(button).x);
    }
    EXPECT_NEAR((leftmost + rightmost) / 2.0f, win.width / 2.0f, 0.5f);
    // The same x and a greater y: the two share a column, and y grows upwards, so the larger value
    // is the higher button.
    EXPECT_NEAR(play.x, online.x, 0.5f);
    EXPECT_GT(play.y, online.y) << "the game against the computer comes first";
    EXPECT_GT(play.y, settings.y);
    EXPECT_EQ(menu->entryButton("Play online")->getContentSize(), menu->entryButton("Settings")->getContentSize());
    EXPECT_EQ(menu->m_title->getString(), "Cribbage");
    EXPECT_GT(menu->m_title->getPositionY(), play.y);
    EXPECT_FALSE(driver->log().contains("heyheyheyhey")) << "a trace of the debug level only";
}

// Up to nine entries, in either shape of window: each inside the window, none over another or
// under the title, all of one size, in the table's order.
TEST(MenuLayoutTest, UpToNineEntriesFitInBothShapesOfWindow)
{
    // One wide window and two tall ones, of different proportions.
    for (const engine::Size win : {engine::Size(1280.0f, 720.0f), engine::Size(512.0f, 1024.0f), engine::Size(512.0f, 1280.0f)}) {
        for (int count = 1; count <= kMaxMenuEntries; ++count) {
            // The layout is worked out from a size and a count alone, so no app has to be
            // launched.
            const MenuLayout layout = MenuLayout::forArea(win, count);
            ASSERT_EQ(layout.entries.size(), static_cast<std::size_t>(count));
            EXPECT_GE(layout.entrySize.height, 56.0f) << "a finger's height";
            std::vector<engine::Rect> boxes;
            for (const Vec2& centre : layout.entries) {
                // The layout gives centres, and a box starts at its lower left corner, hence the
                // halves: a centre at x 256 with a width of 200 runs from 156 to 356.
                const engine::Rect box(centre.x - layout.entrySize.width / 2.0f, centre.y - layout.entrySize.height / 2.0f,
                                       layout.entrySize.width, layout.entrySize.height);
                EXPECT_GE(box.getMinX(), 0.0f);
                EXPECT_LE(box.getMaxX(), win.width);
                EXPECT_LE(box.getMaxY(), win.height);
                EXPECT_GE(box.getMinY(), 0.0f);
                // Measured from the title's own position, with 50 kept free for the lower part of
                // its text.
                EXPECT_LT(box.getMaxY(), layout.title.y - 50.0f) << "below the title";
                // Each box is held against the ones before it, which covers every pair once.
                for (const engine::Rect& other : boxes) {
                    EXPECT_FALSE(box.intersectsRect(other)) << count << " entries in " << win.width << "x" << win.height;
                }
                boxes.push_back(box);
            }
            // Down the first column first.
            if (count > 1) {
                EXPECT_GT(layout.entries[0].y, layout.entries[1].y);
            }
        }
    }
}

TEST_F(MainMenuTest, WithoutANameEveryButtonOpensTheNamePopup)
{
    for (const char* label : kNamedEntries) {
        driver->tapNode(menu->entryButton(label));
        EXPECT_NE(findFirst<EditUserNamePopup>(), nullptr);
        EXPECT_EQ(findFirst<SelectProfilePicPopup>(), nullptr);
        EXPECT_EQ(findFirst<CardLayer>(), nullptr) << "no table without a name";
        // Removed before the next round, so that the next tap reaches the menu and a popup left
        // over from this entry cannot pass for the next one's.
        PopupManager::getInstance()->removePopup(findFirst<EditUserNamePopup>());
        EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
    }
}

TEST_F(MainMenuTest, TheNameIsStoredAsItIsTypedAndOkClosesThePopup)
{
    EditUserNamePopup* popup = openNamePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->canAdsBeShown());
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // Above the middle, at 0.7 of the height.
    EXPECT_EQ(popup->background->getPosition(), Vec2(win.width / 2.0f, win.height * 0.7f));
    EXPECT_EQ(popup->m_editBox->getMaxLength(), 8);

    driver->tapNode(popup->m_editBox);
    EXPECT_TRUE(popup->m_editBox->isEditing());
    driver->typeText("Al");
    // Stored before OK is pressed: closing the popup is not what saves the name.
    EXPECT_EQ(UserPreferences::getInstance()->getUserName(), "Al");
    EXPECT_TRUE(driver->log().contains("username: Al"));
    EXPECT_FALSE(popup->m_editBox->getLimitNote()->isVisible());
    // "Al" and these eleven letters would make thirteen. The box takes letters until it holds
    // eight, "Alicebob", and drops the rest.
    driver->typeText("icebobcarol");
    EXPECT_STREQ(popup->m_editBox->getText(), "Alicebob") << "the box admits eight";
    EXPECT_EQ(UserPreferences::getInstance()->getUserName(), "Alicebob");
    // And says so.
    EXPECT_TRUE(popup->m_editBox->getLimitNote()->isVisible());
    EXPECT_EQ(popup->m_editBox->getLimitNote()->getString(), "A name has at most 8 characters");

    driver->step(20);
    driver->tapNode(popup->m_okButton);
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 1) << "back to the settings";
    EXPECT_EQ(findFirst<EditUserNamePopup>(), nullptr);
    // Read from the underlying store too, not just from the preferences object that keeps it.
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("username"), "Alicebob");
    ASSERT_NE(findFirst<SettingsPopup>(), nullptr);
    // The button under the popup was made before the name changed, so this shows that the settings
    // take up the new name when they come back into view.
    EXPECT_EQ(findFirst<SettingsPopup>()->m_nameButton->getTitleLabel()->getString(), "Alicebob") << "the new name shows";
}

TEST_F(MainMenuTest, AnEmptyNameIsRefusedWithAWordAndReturnGoesOnToTheGame)
{
    // Opened from an entry and not from the settings, so the popup has a game to go on to once a
    // name is given.
    driver->tapNode(menu->entryButton("Play online"));
    EditUserNamePopup* popup = findFirst<EditUserNamePopup>();
    ASSERT_NE(popup, nullptr);
    driver->step(20);
    // The second one is not empty but holds nothing except spaces, which is refused in the same
    // way.
    for (const char* given : {"", "   "}) {
        popup->m_editBox->setText(given);
        driver->tapNode(popup->m_okButton);
        EXPECT_EQ(findFirst<EditUserNamePopup>(), popup) << "\"" << given << "\" is no name";
        EXPECT_TRUE(popup->m_problem->isVisible());
        EXPECT_EQ(popup->m_problem->getString(), "Please type a name to play under");
    }
    EXPECT_EQ(findFirst<CardLayer>(), nullptr);
    // The spaces are cleared first, otherwise they would become the beginning of the stored name.
    popup->m_editBox->setText("");
    driver->tapNode(popup->m_editBox);
    driver->typeText("Cy");
    EXPECT_FALSE(popup->m_problem->isVisible()) << "typing clears the word";
    // Return does the work of OK here: it closes the popup and carries on with the entry that was
    // tapped.
    driver->pressReturn();
    driver->step();
    EXPECT_EQ(findFirst<EditUserNamePopup>(), nullptr);
    EXPECT_EQ(UserPreferences::getInstance()->getUserName(), "Cy");
    EXPECT_NE(findFirst<CardLayer>(), nullptr) << "on to the game Play was pressed for";
}

TEST_F(MainMenuTest, ATextLongerThanTenIsCutToItsFirstTen)
{
    EditUserNamePopup* popup = openNamePopup();
    ASSERT_NE(popup, nullptr);
    // Pairs of a text and what must be left of it. The Å takes two bytes in UTF-8, so "ÅsaÅsaÅsaÅ"
    // is 10 characters but 14 bytes; it is kept whole, which shows that characters are counted and
    // that none is cut in half. "Ten chars!" is exactly ten long and stays as it is.
    const struct {
        const char* reaching;
        const char* kept;
    } cases[] = {
        {"Maximiliana", "Maximilian"},
        {"Bartholomew the Great", "Bartholome"},
        {"ÅsaÅsaÅsaÅ", "ÅsaÅsaÅsaÅ"},
        {"ÅsaÅsaÅsaÅsa", "ÅsaÅsaÅsaÅ"},
        {"Ten chars!", "Ten chars!"},
    };
    for (const auto& c : cases) {
        // setText() is not held to the box's limit of eight, which applies to typing. The callback
        // is then called by hand, as it would be for a change, and applies the popup's own limit
        // of ten.
        popup->m_editBox->setText(c.reaching);
        popup->editBoxTextChanged(popup->m_editBox, c.reaching);
        EXPECT_STREQ(popup->m_editBox->getText(), c.kept) << c.reaching;
        EXPECT_EQ(UserPreferences::getInstance()->getUserName(), c.kept) << c.reaching;
    }
}

TEST_F(MainMenuTest, AClearedNameKeepsPlayOnTheNamePopup)
{
    UserPreferences::getInstance()->setUsername("Bo");
    EditUserNamePopup* popup = openNamePopup();
    ASSERT_NE(popup, nullptr);
    popup->m_editBox->setText("Bo");
    driver->tapNode(popup->m_editBox);
    // Two deletes for the two letters of "Bo". The empty name is stored at once, like a typed one.
    driver->pressDelete(2);
    EXPECT_EQ(UserPreferences::getInstance()->getUserName(), "");
    // The close button, unlike OK, does not insist on a name, so the popup can be left with none
    // stored.
    driver->tapNode(popup->closeButton);
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 1);
    driver->tapNode(findFirst<SettingsPopup>()->m_doneButton);
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);

    driver->step(20);
    driver->tapNode(menu->entryButton("Play online"));
    // The check is made again at each tap on an entry: having had a name before does not count.
    EXPECT_NE(findFirst<EditUserNamePopup>(), nullptr);
    EXPECT_EQ(findFirst<CardLayer>(), nullptr);
}

TEST_F(MainMenuTest, WithANameChangeProfilePicOpensThePicturePopup)
{
    UserPreferences::getInstance()->setUsername("Bo");
    tapInSettings(&SettingsPopup::m_pictureButton);
    EXPECT_NE(findFirst<SelectProfilePicPopup>(), nullptr);
    EXPECT_EQ(findFirst<EditUserNamePopup>(), nullptr);
}

// The picture popup and what it shows: the ticked cells, and the cell whose picture stands largest.
class PicturePopupTest : public MainMenuTest {
protected:
    // Opens the popup with a given picture stored. The preferences are written before the tap
    // because the popup takes its selection from them as it opens; the frames afterwards let the
    // table settle.
    SelectProfilePicPopup* open(int storedId)
    {
        UserPreferences::getInstance()->setUsername("Bo");
        UserPreferences::getInstance()->setProfilePicId(storedId);
        tapInSettings(&SettingsPopup::m_pictureButton);
        SelectProfilePicPopup* popup = findFirst<SelectProfilePicPopup>();
        driver->step(20);
        return popup;
    }

    // Returns a list and not a single id, so that two ticks at once, or none, fail the comparison.
    // Cells without a parent are not in the table at the moment and are left out.
    std::vector<int> tickedPictures()
    {
        std::vector<int> ticked;
        for (auto* cell : driver->findAll<ProfilePicCell>()) {
            if (cell->isTickVisible() && cell->getParent() != nullptr) {
                ticked.push_back(cell->getProfilePicId());
            }
        }
        return ticked;
    }

    // The picture drawn largest, and how far its centre is from the middle of the table's view.
    std::pair<int, float> largestPicture(SelectProfilePicPopup* popup)
    {
        // The greatest scale wins, and of two equal ones the first found. With no cell in the
        // table the result is picture 0, which none of these tests expects.
        ProfilePicCell* largest = nullptr;
        for (auto* cell : driver->findAll<ProfilePicCell>()) {
            if (cell->getParent() != nullptr &&
                (largest == nullptr || cell->m_picture->getScaleX() > largest->m_picture->getScaleX())) {
                largest = cell;
            }
        }
        if (largest == nullptr) {
            return {0, 0.0f};
        }
        const engine::Rect view = popup->m_tableView->getBoundingBox();
        // A bounding box is given in the coordinates of the node's parent, so the parent converts
        // its middle. Only x is compared, as the row runs sideways.
        const Vec2 middle = popup->m_tableView->getParent()->convertToWorldSpace(Vec2(view.getMidX(), view.getMidY()));
        return {largest->getProfilePicId(),
                std::fabs(engine::TestDriver::worldCentre(largest->m_picture).x - middle.x)};
    }
};

TEST_F(PicturePopupTest, OpensOnTheStoredPictureTickedInTheMiddle)
{
    for (int stored : {1, 5, 7}) {
        SCOPED_TRACE(stored);
        SelectProfilePicPopup* popup = open(stored);
        ASSERT_NE(popup, nullptr);
        // The index in the table and the picture's id are the same number, which is why cells are
        // fetched by id in the tests below.
        EXPECT_EQ(popup->m_selectedIndex, stored);
        EXPECT_EQ(tickedPictures(), std::vector<int>{stored});
        const auto [largest, offCentre] = largestPicture(popup);
        EXPECT_EQ(largest, stored) << "the tick and the large picture are the same one";
        EXPECT_LT(offCentre, 1.0f);
        driver->tapNode(popup->m_okButton);
        EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 1) << "back to the settings";
        // Closes the settings as well, so the next round begins at the bare menu.
        PopupManager::getInstance()->closeTopmost();
        driver->step(5);
    }
}

TEST_F(PicturePopupTest, WithoutAStoredPictureNoneIsTicked)
{
    // -1 stands for no choice, and the popup must carry it through without ticking a first or
    // nearest picture in its place.
    SelectProfilePicPopup* popup = open(-1);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_selectedIndex, -1);
    EXPECT_TRUE(tickedPictures().empty());
}

TEST_F(PicturePopupTest, APictureTouchedBesideTheMiddleIsTickedStoredAndGlidesToTheMiddle)
{
    SelectProfilePicPopup* popup = open(5);
    ASSERT_NE(popup, nullptr);
    // The neighbours of the middle one stand smaller at either side.
    for (const int picked : {4, 5, 6}) {
        SCOPED_TRACE(picked);
        // From 5 the picks go to 4, back to 5 and on to 6. Each is one cell from the one that has
        // just glided to the middle, so it is always in view and can be tapped.
        auto* cell = dynamic_cast<ProfilePicCell*>(popup->m_tableView->cellAtIndex(picked));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getProfilePicId(), picked);
        // A growing count of flushes tells that the choice was written out, which reading the
        // preference back would not show.
        const int flushes = engine::UserDefault::getInstance()->getFlushCount();
        driver->tapNode(cell->m_picture);
        EXPECT_EQ(tickedPictures(), std::vector<int>{picked}) << "ticked at once";
        EXPECT_EQ(UserPreferences::getInstance()->getProfilePicId(), picked);
        EXPECT_GT(engine::UserDefault::getInstance()->getFlushCount(), flushes) << "written to disk at once";
        // A tenth of a second more than the glide takes, so that the picture has arrived when it
        // is measured.
        driver->stepFor(SelectProfilePicPopup::kGlideTime + 0.1f);
        const auto [largest, offCentre] = largestPicture(popup);
        EXPECT_EQ(largest, picked);
        EXPECT_LT(offCentre, 1.0f);
        // Asked again after the glide, because cells are reused and moved along the way, and a
        // tick could be left on the wrong one.
        EXPECT_EQ(tickedPictures(), std::vector<int>{picked});
    }
    driver->tapNode(popup->m_okButton);
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 1) << "back to the settings";
    PopupManager::getInstance()->closeTopmost();
    EXPECT_EQ(UserPreferences::getInstance()->getProfilePicId(), 6);
}

TEST_F(PicturePopupTest, PicturesPickedInTurnLeaveOnlyTheLastTickedAndStored)
{
    SelectProfilePicPopup* popup = open(2);
    ASSERT_NE(popup, nullptr);
    // Picture 3 is next to the stored 2, so it is in view from the start.
    auto* third = dynamic_cast<ProfilePicCell*>(popup->m_tableView->cellAtIndex(3));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->getProfilePicId(), 3);
    driver->tapNode(third->m_picture);
    driver->stepFor(0.5f);
    EXPECT_EQ(UserPreferences::getInstance()->getProfilePicId(), 3);

    // Drag the fifth picture into view; the third stays on screen.
    const engine::Rect view = popup->m_tableView->getBoundingBox();
    const Vec2 viewCentre = popup->m_tableView->getParent()->convertToWorldSpace(
        Vec2(view.getMidX(), view.getMidY()));
    // Half a view to the left. A cell is 0.33 of the view wide, so the row moves by about one and
    // a half cells and the middle goes from 3 to around 4.5, which brings 5 into view.
    driver->drag(viewCentre, viewCentre - Vec2(view.size.width * 0.5f, 0.0f), 6);
    driver->step(10);
    auto* fifth = dynamic_cast<ProfilePicCell*>(popup->m_tableView->cellAtIndex(5));
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth->getProfilePicId(), 5);
    driver->tapNode(fifth->m_picture);
    EXPECT_EQ(popup->m_selectedIndex, 5);
    // The third picture, ticked before, must lose its tick in the same moment, both before and
    // after the glide.
    EXPECT_EQ(tickedPictures(), std::vector<int>{5});
    driver->stepFor(0.5f);
    EXPECT_EQ(tickedPictures(), std::vector<int>{5});
    EXPECT_EQ(largestPicture(popup).first, 5);

    driver->tapNode(popup->m_okButton);
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 1) << "back to the settings";
    PopupManager::getInstance()->closeTopmost();
    EXPECT_EQ(UserPreferences::getInstance()->getProfilePicId(), 5);
}

TEST_F(PicturePopupTest, CellsShrinkTowardsTheEdgesOfTheTable)
{
    SelectProfilePicPopup* popup = open(4);
    ASSERT_NE(popup, nullptr);
    auto* middle = dynamic_cast<ProfilePicCell*>(popup->m_tableView->cellAtIndex(4));
    auto* side = dynamic_cast<ProfilePicCell*>(popup->m_tableView->cellAtIndex(3));
    ASSERT_NE(middle, nullptr);
    ASSERT_NE(side, nullptr);
    // The side cell's centre is one cell (0.33 of the view) from the middle.
    EXPECT_NEAR(middle->m_picture->getScaleX(), 1.0f, 0.01f);
    // 1 - 0.33 * 1.6 = 0.472: one cell away from the middle, a picture is a little under half its
    // full size.
    EXPECT_NEAR(side->m_picture->getScaleX(), 1.0f - 0.33f * 1.6f, 0.01f);
    // The same scale both ways, so the picture shrinks without being distorted.
    EXPECT_EQ(side->m_picture->getScaleX(), side->m_picture->getScaleY());
}

TEST_F(MainMenuTest, TheBackKeyAsksBeforeEndingTheApp)
{
    // Looks for the question anew each time, since a pointer kept from an earlier look would
    // outlast the popup.
    auto question = [&]() -> GenericTwoButtonPopup* {
        std::vector<GenericTwoButtonPopup*> all = driver->findAll<GenericTwoButtonPopup>();
        return all.empty() ? nullptr : all.front();
    };
    engine::Director* director = engine::Director::getInstance();
    driver->keyRelease(engine::KEY_BACK);
    driver->stepFor(0.5f);
    ASSERT_NE(question(), nullptr);
    // The key by itself must not end the app; only the left button, tapped at the end of the test,
    // may.
    EXPECT_FALSE(director->isEndRequested());
    bool asks = false;
    for (engine::Label* label : driver->findAll<engine::Label>(question())) {
        asks = asks || label->getString() == "Do you want to leave the game?";
    }
    EXPECT_TRUE(asks);

    ASSERT_TRUE(driver->tapNode(question()->rightButton));
    driver->step();
    EXPECT_EQ(question(), nullptr);
    EXPECT_FALSE(director->isEndRequested()) << "NO stays";

    driver->keyRelease(engine::KEY_BACK);
    // A single frame, so the second press arrives while the question may still be on its way in.
    driver->step();
    driver->keyRelease(engine::KEY_BACK);
    driver->step();
    EXPECT_EQ(question(), nullptr) << "a second press closes the question";
    EXPECT_FALSE(director->isEndRequested());

    driver->keyRelease(engine::KEY_BACK);
    driver->stepFor(0.5f);
    ASSERT_NE(question(), nullptr);
    ASSERT_TRUE(driver->tapNode(question()->leftButton));
    EXPECT_TRUE(director->isEndRequested()) << "YES leaves";
}

TEST_F(MainMenuTest, RateUsIsThereOnlyWhereItLeadsSomewhere)
{
    EXPECT_EQ(menu->entryButton("Rate Us"), nullptr) << "no address, no entry";
    engine::UserDefault::getInstance()->setStringForKey("rateUsUrl", "https://example.org/store/cribbage");
    // The entries are made when the menu is built, so a new address shows only in a new menu. The
    // old menu is gone after this, and the pointer has to be found again.
    SceneManager::getInst()->changeScene(SCENE_MAIN_MENU);
    menu = findFirst<MainMenuLayer>();
    ASSERT_NE(menu, nullptr);
    driver->step(20);
    ASSERT_NE(menu->entryButton("Rate Us"), nullptr);
    driver->tapNode(menu->entryButton("Rate Us"));
    EXPECT_EQ(findFirst<EditUserNamePopup>(), nullptr) << "it needs no name";
    // Exactly one address opened: the tap counted once, and no popup stood in its way.
    ASSERT_EQ(engine::Application::getOpenedUrls().size(), 1u);
    EXPECT_EQ(engine::Application::getOpenedUrls().front(), "https://example.org/store/cribbage");
}
