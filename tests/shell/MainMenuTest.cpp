#include "shell/ShellTestSupport.h"

#include "app/EditUserNamePopup.h"
#include "app/MainMenuLayer.h"
#include "app/ProfilePicCell.h"
#include "app/SceneManager.h"
#include "app/SelectProfilePicPopup.h"
#include "display/UserPreferences.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/UserDefault.h"
#include "screens/CardLayer.h"
#include "ui/PopupManager.h"

using engine::Vec2;

namespace {

engine::ControlButton* MainMenuLayer::*const kButtons[] = {
    &MainMenuLayer::m_playButton,
    &MainMenuLayer::m_changeNameButton,
    &MainMenuLayer::m_changePicButton,
};

}  // namespace

class MainMenuTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        launch();
        menu = findFirst<MainMenuLayer>();
        ASSERT_NE(menu, nullptr);
        driver->step(20);
    }

    EditUserNamePopup* openNamePopup()
    {
        driver->tapNode(menu->m_changeNameButton);
        return findFirst<EditUserNamePopup>();
    }

    MainMenuLayer* menu = nullptr;
};

TEST_F(MainMenuTest, TheMenuFillsTheWindowWithItsButtonsInAColumn)
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Rect bg = menu->m_background->getBoundingBox();
    EXPECT_NEAR(bg.size.width, win.width, 0.5f);
    EXPECT_NEAR(bg.size.height, win.height, 0.5f);
    const Vec2 play = engine::TestDriver::worldCentre(menu->m_playButton);
    const Vec2 name = engine::TestDriver::worldCentre(menu->m_changeNameButton);
    const Vec2 picture = engine::TestDriver::worldCentre(menu->m_changePicButton);
    EXPECT_NEAR(play.x, win.width / 2.0f, 0.5f);
    EXPECT_GT(play.y, name.y);
    EXPECT_GT(name.y, picture.y);
    EXPECT_NEAR(name.y, win.height / 2.0f, 0.5f) << "the column is centred on the window";
    EXPECT_EQ(menu->m_playButton->getContentSize(), menu->m_changePicButton->getContentSize());
    const Vec2 rate = engine::TestDriver::worldCentre(menu->m_rateUsButton);
    EXPECT_NEAR(rate.x, win.width * 0.7f, 0.5f);
    EXPECT_NEAR(rate.y, win.height * 0.2f, 0.5f);
    EXPECT_TRUE(driver->log().contains("heyheyheyhey fonts/arial.ttf"));
}

TEST_F(MainMenuTest, WithoutANameEveryButtonOpensTheNamePopup)
{
    for (auto button : kButtons) {
        driver->tapNode(menu->*button);
        EXPECT_NE(findFirst<EditUserNamePopup>(), nullptr);
        EXPECT_EQ(findFirst<SelectProfilePicPopup>(), nullptr);
        EXPECT_EQ(findFirst<CardLayer>(), nullptr) << "no table without a name";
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
    EXPECT_EQ(popup->background->getPosition(), Vec2(win.width / 2.0f, win.height * 0.7f));
    EXPECT_EQ(popup->m_editBox->getMaxLength(), 8);

    driver->tapNode(popup->m_editBox);
    EXPECT_TRUE(popup->m_editBox->isEditing());
    driver->typeText("Al");
    EXPECT_EQ(UserPreferences::getInstance()->getUserName(), "Al");
    EXPECT_TRUE(driver->log().contains("username: Al"));
    driver->typeText("icebobcarol");
    EXPECT_STREQ(popup->m_editBox->getText(), "Alicebob") << "the box admits eight";
    EXPECT_EQ(UserPreferences::getInstance()->getUserName(), "Alicebob");

    driver->step(20);
    driver->tapNode(popup->m_okButton);
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
    EXPECT_EQ(findFirst<EditUserNamePopup>(), nullptr);
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("username"), "Alicebob");
}

TEST_F(MainMenuTest, ATextLongerThanTenIsCutToItsFirstTen)
{
    EditUserNamePopup* popup = openNamePopup();
    ASSERT_NE(popup, nullptr);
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
    driver->pressDelete(2);
    EXPECT_EQ(UserPreferences::getInstance()->getUserName(), "");
    driver->tapNode(popup->closeButton);
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);

    driver->step(20);
    driver->tapNode(menu->m_playButton);
    EXPECT_NE(findFirst<EditUserNamePopup>(), nullptr);
    EXPECT_EQ(findFirst<CardLayer>(), nullptr);
}

TEST_F(MainMenuTest, WithANameChangeProfilePicOpensThePicturePopup)
{
    UserPreferences::getInstance()->setUsername("Bo");
    driver->tapNode(menu->m_changePicButton);
    EXPECT_NE(findFirst<SelectProfilePicPopup>(), nullptr);
    EXPECT_EQ(findFirst<EditUserNamePopup>(), nullptr);
}

TEST_F(MainMenuTest, PicturesPickedInTurnLeaveOnlyTheLastTickedAndStored)
{
    UserPreferences::getInstance()->setUsername("Bo");
    UserPreferences::getInstance()->setProfilePicId(2);
    driver->tapNode(menu->m_changePicButton);
    SelectProfilePicPopup* popup = findFirst<SelectProfilePicPopup>();
    ASSERT_NE(popup, nullptr);
    driver->step(20);
    EXPECT_EQ(popup->m_selectedIndex, -1);
    for (auto* cell : driver->findAll<ProfilePicCell>()) {
        EXPECT_FALSE(cell->isTickVisible()) << "the stored picture is not marked";
    }

    auto* third = dynamic_cast<ProfilePicCell*>(popup->m_tableView->cellAtIndex(2));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->getProfilePicId(), 3);
    const int flushes = engine::UserDefault::getInstance()->getFlushCount();
    driver->tapNode(third);
    EXPECT_TRUE(third->isTickVisible());
    EXPECT_EQ(UserPreferences::getInstance()->getProfilePicId(), 3);
    EXPECT_GT(engine::UserDefault::getInstance()->getFlushCount(), flushes) << "written to disk at once";

    // Scroll the fifth picture into view; the third stays on screen.
    const engine::Rect view = popup->m_tableView->getBoundingBox();
    const Vec2 viewCentre = popup->m_tableView->getParent()->convertToWorldSpace(
        Vec2(view.getMidX(), view.getMidY()));
    driver->drag(viewCentre, viewCentre - Vec2(view.size.width * 0.7f, 0.0f), 6);
    driver->step(10);
    auto* fifth = dynamic_cast<ProfilePicCell*>(popup->m_tableView->cellAtIndex(4));
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth->getProfilePicId(), 5);
    driver->tapNode(fifth);
    EXPECT_TRUE(fifth->isTickVisible());
    EXPECT_EQ(UserPreferences::getInstance()->getProfilePicId(), 5);
    EXPECT_EQ(popup->m_selectedIndex, 4);
    int ticked = 0;
    for (auto* cell : driver->findAll<ProfilePicCell>()) {
        ticked += cell->isTickVisible() ? 1 : 0;
    }
    EXPECT_EQ(ticked, 1);

    driver->tapNode(popup->m_okButton);
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
    EXPECT_EQ(UserPreferences::getInstance()->getProfilePicId(), 5);
}

TEST_F(MainMenuTest, CellsShrinkTowardsTheEdgesOfTheTable)
{
    UserPreferences::getInstance()->setUsername("Bo");
    driver->tapNode(menu->m_changePicButton);
    SelectProfilePicPopup* popup = findFirst<SelectProfilePicPopup>();
    ASSERT_NE(popup, nullptr);
    driver->step(20);
    auto* first = dynamic_cast<ProfilePicCell*>(popup->m_tableView->cellAtIndex(0));
    auto* second = dynamic_cast<ProfilePicCell*>(popup->m_tableView->cellAtIndex(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The second cell's centre is 0.495 of the view's width from the left, the first's 0.165.
    EXPECT_NEAR(second->m_picture->getScaleX(), 1.0f - 0.005f * 1.6f, 0.01f);
    EXPECT_NEAR(first->m_picture->getScaleX(), 1.0f - 0.335f * 1.6f, 0.01f);
    EXPECT_EQ(first->m_picture->getScaleX(), first->m_picture->getScaleY());
}

TEST_F(MainMenuTest, TheBackKeyEndsTheApp)
{
    EXPECT_FALSE(engine::Director::getInstance()->isEndRequested());
    driver->keyRelease(engine::KEY_BACK);
    EXPECT_TRUE(engine::Director::getInstance()->isEndRequested());
}

TEST_F(MainMenuTest, RateUsOpensTheStoreAddressOfTheSettings)
{
    driver->tapNode(menu->m_rateUsButton);
    EXPECT_TRUE(engine::Application::getOpenedUrls().empty()) << "no address, nothing opened";
    engine::UserDefault::getInstance()->setStringForKey("rateUsUrl", "https://example.org/store/cribbage");
    driver->tapNode(menu->m_rateUsButton);
    ASSERT_EQ(engine::Application::getOpenedUrls().size(), 1u);
    EXPECT_EQ(engine::Application::getOpenedUrls().front(), "https://example.org/store/cribbage");
}
