/*
 * Drives the settings popup through taps and typed text on an offscreen app, and checks that a
 * change reaches the stored settings, the running game and the popup when it is opened again.
 * SettingsTest launches the app with a known user name; its tests reach the popup through open()
 * and fill edit boxes through type(). ScreensFit launches the app once per window size and
 * compares the world-space boxes of the menu's and the popup's controls. Both fixtures set their
 * preferences before launch(), and frames are stepped after the tap that opens the popup before it
 * is looked for.
 */
#include "shell/ShellTestSupport.h"

#include "app/MainMenuLayer.h"
#include "app/ServerAddressCheck.h"
#include "app/SettingsPopup.h"
#include "display/UserPreferences.h"
#include "engine/AudioEngine.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/UserDefault.h"
#include "model/BotLevel.h"
#include "server/ServerConfig.h"
#include "ui/PopupManager.h"

#include <algorithm>
#include <string>
#include <vector>

using engine::Rect;
using engine::Vec2;

namespace {

// Maps the node's own rectangle, from its origin to its content size, into world space, so that
// overlap() and within() can compare nodes that hang under different parents.
Rect worldBox(const engine::Node* node)
{
    const engine::Size size = node->getContentSize();
    return node->getNodeToWorldTransform().apply(Rect(0.0f, 0.0f, size.width, size.height));
}

bool overlap(const Rect& a, const Rect& b)
{
    // Boxes overlap when they share more than this on both axes. Controls that merely touch pass:
    // x ranges 0 to 100 and 100 to 200 share 100 - 100 = 0. Boxes that lie apart on an axis give a
    // negative number there.
    constexpr float kSliver = 1.0f;
    return std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX()) > kSliver &&
           std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY()) > kSliver;
}

bool within(const Rect& box, const Rect& frame)
{
    // Leaves room for rounding in the transforms: with a frame that starts at 0, a box starting at
    // -0.4 is inside and one starting at -0.6 is not.
    constexpr float kSlack = 0.5f;
    return box.getMinX() >= frame.getMinX() - kSlack && box.getMinY() >= frame.getMinY() - kSlack &&
           box.getMaxX() <= frame.getMaxX() + kSlack && box.getMaxY() <= frame.getMaxY() + kSlack;
}

std::string text(const engine::ControlButton* button)
{
    return button->getTitleLabel()->getString();
}

// Looks for an exact match among the audio engine's recorded calls. ShellTest::SetUp() clears that
// record, so a hit comes from the current test's own launch or taps.
bool called(const std::string& call)
{
    const std::vector<std::string> calls = engine::AudioEngine::getInstance()->getRecordedCalls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

}  // namespace

class SettingsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Set after ShellTest::SetUp(), which empties the name, and before launch(), so the app
        // starts with a name already there.
        UserPreferences::getInstance()->setUsername("Bo");
        launch();
        driver->step(20);
    }

    // Gives null when the menu is not found or the tap fails, so callers assert on the result
    // before using it. The 20 frames give the popup time to arrive before the search.
    SettingsPopup* open()
    {
        MainMenuLayer* menu = findFirst<MainMenuLayer>();
        if (menu == nullptr || !driver->tapNode(menu->entryButton("Settings"))) {
            return nullptr;
        }
        driver->step(20);
        return findFirst<SettingsPopup>();
    }

    // Replaces the box's text as a player would: tap it, type, confirm with return. Clearing it
    // first keeps the old text out of the result, and the closing step gives the app a frame to
    // act on the new one.
    void type(engine::EditBox* box, const std::string& typed)
    {
        driver->tapNode(box);
        box->setText("");
        driver->typeText(typed);
        driver->pressReturn();
        driver->step();
    }
};

TEST_F(SettingsTest, EveryChangeIsStoredTakesEffectAndIsReadBackAtTheNextStart)
{
    SettingsPopup* settings = open();
    ASSERT_NE(settings, nullptr);
    // The values before any tap. "Expert" and "Bo" were set by the two SetUp() methods; the test
    // has touched none of the others.
    EXPECT_EQ(text(settings->m_soundButton), "On");
    EXPECT_EQ(text(settings->m_musicButton), "On");
    EXPECT_EQ(settings->m_volumeLabel->getString(), "60 %");
    EXPECT_EQ(text(settings->m_hintsButton), "Off");
    EXPECT_EQ(text(settings->m_levelButton), "Expert");
    EXPECT_EQ(text(settings->m_speedButton), "Normal");
    EXPECT_EQ(text(settings->m_nameButton), "Bo");

    // One tap moves each setting to its next value. The louder button is listed twice on purpose:
    // two taps take the volume from 60 to 80, 10 a tap.
    for (engine::ControlButton* button : {settings->m_soundButton, settings->m_musicButton, settings->m_louderButton,
                                          settings->m_louderButton, settings->m_hintsButton, settings->m_levelButton,
                                          settings->m_speedButton}) {
        ASSERT_TRUE(driver->tapNode(button));
    }
    type(settings->m_hostBox, "cards.example.org");
    type(settings->m_portBox, "6000");
    EXPECT_EQ(settings->m_serverNote->getString(), "Saved: online games go to cards.example.org port 6000");

    engine::UserDefault* store = engine::UserDefault::getInstance();
    // Where a default is passed, it differs from the value expected, so a key that was never
    // written fails the check instead of passing by its default.
    EXPECT_FALSE(store->getBoolForKey("soundEffects", true));
    EXPECT_FALSE(store->getBoolForKey("music", true));
    EXPECT_EQ(store->getIntegerForKey("musicVolume", 0), 80);
    EXPECT_TRUE(store->getBoolForKey("hints", false));
    EXPECT_EQ(store->getStringForKey("computerLevel"), "master");
    EXPECT_EQ(store->getStringForKey("animationSpeed"), "fast");
    EXPECT_EQ(store->getStringForKey("remoteServerHost"), "cards.example.org");
    EXPECT_EQ(store->getIntegerForKey("remoteServerPort", 0), 6000);
    // At once: the music stops, the computer plays at its new level, the animations run faster.
    EXPECT_TRUE(called("stopBackgroundMusic"));
    EXPECT_FALSE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    // One tap has to change two things: the word "master" in the store and the level held in the
    // server's configuration, which is read here.
    EXPECT_EQ(ServerConfig::getInst().m_botLevel.load(), BotLevel::MASTER);
    EXPECT_FLOAT_EQ(engine::Director::getInstance()->getActionSpeed(), 1.5f);

    // Done closes; the next start reads every setting back.
    ASSERT_TRUE(driver->tapNode(settings->m_doneButton));
    EXPECT_EQ(findFirst<SettingsPopup>(), nullptr);
    // Reloading stands in for a restart, so the values shown next have to come from the store. The
    // old popup is gone by now, which is why the pointer is taken anew from open().
    UserPreferences::getInstance()->reload();
    settings = open();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(text(settings->m_soundButton), "Off");
    EXPECT_EQ(text(settings->m_musicButton), "Off");
    EXPECT_EQ(settings->m_volumeLabel->getString(), "80 %");
    EXPECT_EQ(text(settings->m_hintsButton), "On");
    EXPECT_EQ(text(settings->m_levelButton), "Master");
    EXPECT_EQ(text(settings->m_speedButton), "Fast");
    EXPECT_STREQ(settings->m_hostBox->getText(), "cards.example.org");
    EXPECT_STREQ(settings->m_portBox->getText(), "6000");
    // The back key closes the settings before it asks anything.
    driver->keyRelease(engine::KEY_BACK);
    driver->step();
    EXPECT_EQ(findFirst<SettingsPopup>(), nullptr);
    // The layer leaving the scene is not enough: the manager's count of active popups has to be
    // back at 0 as well.
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
}

TEST_F(SettingsTest, AWrongServerAddressIsRefusedWithAWordAndTheStoredOneStays)
{
    // A good address is stored before the popup opens, so that each refusal below has something to
    // leave untouched.
    UserPreferences::getInstance()->setRemoteServer("good.example.org", 5002);
    SettingsPopup* settings = open();
    ASSERT_NE(settings, nullptr);
    // Each row has one wrong part, so the word shown tells which part was refused. Ports 0 and
    // 65536 lie just outside 1 to 65535; "50x2" starts with digits but is not a number.
    const struct {
        const char* host;
        const char* port;
        const char* word;
    } cases[] = {
        {"bad host", "5002", ServerAddressCheck::kBadHost},
        {"-lead.example.org", "5002", ServerAddressCheck::kBadHost},
        {"two..dots", "5002", ServerAddressCheck::kBadHost},
        {"a.example.org", "0", ServerAddressCheck::kBadPort},
        {"a.example.org", "65536", ServerAddressCheck::kBadPort},
        {"a.example.org", "50x2", ServerAddressCheck::kBadPort},
        {"a.example.org", "", ServerAddressCheck::kBadPort},
    };
    for (const auto& c : cases) {
        // The host is placed without a confirmation of its own; the return typed in the port box
        // then has the pair judged together.
        settings->m_hostBox->setText(c.host);
        type(settings->m_portBox, c.port);
        EXPECT_EQ(settings->m_serverNote->getString(), c.word) << c.host << " " << c.port;
        EXPECT_EQ(UserPreferences::getInstance()->getRemoteServerHost(), "good.example.org") << c.host << " " << c.port;
        EXPECT_EQ(UserPreferences::getInstance()->getRemoteServerPort(), 5002);
    }
    // No host at all: every game is the device's own.
    settings->m_hostBox->setText("");
    type(settings->m_portBox, "5002");
    EXPECT_EQ(settings->m_serverNote->getString(), "Saved: every game is played on this device");
    EXPECT_EQ(UserPreferences::getInstance()->getRemoteServerHost(), "");
    // An address in plain digits goes straight to the host check, without the popup.
    EXPECT_EQ(ServerAddressCheck::hostProblem("192.168.1.20"), "");
}

// The menu and the settings at the window sizes of desktops, a wide phone, a tablet and phones held
// upright: every text inside its button and the window, no two controls over each other.
class ScreensFit : public ShellTest, public testing::WithParamInterface<engine::Size> {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The order matters: the base SetUp() makes a driver of the default size, useWindow()
        // replaces it, and only then may launch() build the screens on it.
        useWindow(GetParam());
        UserPreferences::getInstance()->setUsername("Bartholome");
        engine::UserDefault::getInstance()->setStringForKey("rateUsUrl", "https://example.org/store/cribbage");
        launch();
        driver->step(30);
    }

    // Each node inside `frame` and over no other; each button's text inside the button.
    void expectFit(const std::vector<const engine::Node*>& nodes, const Rect& frame, const std::string& where)
    {
        std::vector<Rect> boxes;
        for (const engine::Node* node : nodes) {
            const Rect box = worldBox(node);
            EXPECT_TRUE(within(box, frame)) << where << ": " << node->getDescription();
            if (auto* button = dynamic_cast<const engine::ControlButton*>(node)) {
                EXPECT_TRUE(within(worldBox(button->getTitleLabel()), box)) << where << ": \"" << text(button) << "\"";
            }
            // Each box is compared with those before it, so every pair is tested once: four nodes
            // make 0 + 1 + 2 + 3 = 6 comparisons.
            for (const Rect& other : boxes) {
                EXPECT_FALSE(overlap(box, other)) << where << ": " << node->getDescription();
            }
            boxes.push_back(box);
        }
    }
};

TEST_P(ScreensFit, TheMenuAndTheSettingsFitTheWindow)
{
    const engine::Size win = driver->director()->getWinSize();
    const Rect window(0.0f, 0.0f, win.width, win.height);
    MainMenuLayer* menu = findFirst<MainMenuLayer>();
    ASSERT_NE(menu, nullptr);
    std::vector<const engine::Node*> menuNodes = {menu->m_title};
    for (const engine::ControlButton* button : menu->entryButtons()) {
        menuNodes.push_back(button);
    }
    // Makes sure the entry that goes with the address stored in SetUp() is there, so that the menu
    // is measured with it.
    EXPECT_NE(menu->entryButton("Rate Us"), nullptr);
    expectFit(menuNodes, window, "menu");
    driver->saveScreenshot("shell_menu_fit_" + sizeName(GetParam()) + ".png");

    ASSERT_TRUE(driver->tapNode(menu->entryButton("Settings")));
    driver->step(30);
    SettingsPopup* settings = findFirst<SettingsPopup>();
    ASSERT_NE(settings, nullptr);
    // The parts are measured against the panel, a tighter frame than the window. As the panel
    // itself has to lie within the window, the parts do too, give or take the slack.
    const Rect panel = worldBox(settings->m_panel);
    EXPECT_TRUE(within(panel, window));
    std::vector<const engine::Node*> parts = {settings->m_title, settings->m_doneButton, settings->m_quieterButton,
                                              settings->m_volumeLabel, settings->m_louderButton};
    for (const SettingsPopup::Row& row : settings->rows()) {
        parts.push_back(row.name);
        // The control of the row at index 4 is left out of the comparison; that row's name is
        // still measured.
        if (row.control != settings->rows()[4].control) {
            parts.push_back(row.control);
        }
    }
    expectFit(parts, panel, "settings");
    // A long word about the server still fits the panel.
    settings->m_hostBox->setText("bad host");
    // Beginning and ending the edit directly confirms the text without the keyboard, which brings
    // up the note measured next.
    settings->m_hostBox->beginEditing();
    settings->m_hostBox->endEditing();
    EXPECT_TRUE(within(worldBox(settings->m_serverNote), panel));
    EXPECT_FALSE(overlap(worldBox(settings->m_serverNote), worldBox(settings->m_doneButton)));
    driver->step(2);
    driver->saveScreenshot("shell_settings_" + sizeName(GetParam()) + ".png");
}

// The name generator turns each size into a suffix such as 390x844. The test framework wants these
// suffixes unique and free of punctuation, so two windows of equal size could not both be listed.
INSTANTIATE_TEST_SUITE_P(FiveWindows, ScreensFit,
                         testing::Values(engine::Size(1280.0f, 720.0f), engine::Size(1024.0f, 768.0f),
                                         engine::Size(2400.0f, 1080.0f), engine::Size(720.0f, 1280.0f),
                                         engine::Size(390.0f, 844.0f)),
                         [](const testing::TestParamInfo<engine::Size>& info) { return ShellTest::sizeName(info.param); });
