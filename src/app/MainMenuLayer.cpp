#include "app/MainMenuLayer.h"

#include "app/AdsHelper.h"
#include "app/EditUserNamePopup.h"
#include "app/MenuLayout.h"
#include "display/GameConfig.h"
#include "display/UserPreferences.h"
#include "engine/Application.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Touch.h"
#include "engine/Label.h"
#include "engine/UserDefault.h"
#include "model/BotLevel.h"
#include "server/ServerConfig.h"
#include "ui/GenericTwoButtonPopup.h"
#include "ui/PopupManager.h"
#include "ui/VoSprite.h"
#include "ui/VoUI.h"

#include <algorithm>

namespace {

std::string levelTitle(const std::string& level)
{
    return level == "normal" ? "Computer: Normal" : level == "master" ? "Computer: Master" : "Computer: Expert";
}

}  // namespace

MainMenuLayer* MainMenuLayer::create(ScreenNavigator* navigator)
{
    auto* menu = new MainMenuLayer();
    menu->m_navigator = navigator;
    return finishCreate(menu);
}

bool MainMenuLayer::init()
{
    if (!VoLayer::init()) {
        return false;
    }
    setKeyboardEnabled(true);
    GameConfig* config = GameConfig::Ins();

    m_background = VoSprite::create("score_board_layer/game_bg.png");
    if (m_background != nullptr) {
        addChild(m_background);
    }

    const std::string font = config->getFontName("arial");
    engine::log("heyheyheyhey %s", font.c_str());
    m_entries = mainMenuEntries();
    for (const MenuEntry& entry : m_entries) {
        engine::ControlButton* button = VoUI::getButtonWithText(entry.label.c_str(), font.c_str(), FONTSIZE_LARGE);
        if (button == nullptr) {
            return false;
        }
        button->addTargetWithActionForControlEvents(this, &MainMenuLayer::menuButtonReleased,
                                                    engine::Control::EventType::TOUCH_UP_INSIDE);
        addChild(button);
        if (m_entryButtons.size() < 2) {
            addAnimationToNode(button, SlideUp);
        }
        m_entryButtons.push_back(button);
    }

    m_rateUsButton = engine::MenuItemImage::create("start_screen/rate_us_button.png", "start_screen/rate_us_button.png",
                                                   this, &MainMenuLayer::rateUsClicked);
    if (m_rateUsButton != nullptr) {
        engine::Menu* menu = engine::Menu::create(m_rateUsButton, nullptr);
        menu->setPosition(engine::Vec2::ZERO);
        addChild(menu);
    }

    m_levelButton = VoUI::getButtonWithText(levelTitle(UserPreferences::getInstance()->getComputerLevel()).c_str(),
                                            font.c_str(), FONTSIZE_MEDIUM);
    if (m_levelButton == nullptr) {
        return false;
    }
    m_levelButton->addTargetWithActionForControlEvents(this, &MainMenuLayer::levelButtonReleased,
                                                       engine::Control::EventType::TOUCH_UP_INSIDE);
    addChild(m_levelButton);
    relayout();
    return true;
}

void MainMenuLayer::relayout()
{
    const engine::Size win = GameConfig::Ins()->m_winSize;
    const MenuLayout layout = MenuLayout::forArea(win, static_cast<int>(m_entryButtons.size()));
    setContentSize(win);
    if (m_background != nullptr) {
        const engine::Size bg = m_background->getContentSize();
        if (bg.width > 0.0f && bg.height > 0.0f) {
            m_background->setScaleX(win.width / bg.width);
            m_background->setScaleY(win.height / bg.height);
        }
        m_background->setPosition(win.width / 2.0f, win.height / 2.0f);
    }
    for (std::size_t i = 0; i < m_entryButtons.size() && i < layout.entries.size(); ++i) {
        engine::ControlButton* button = m_entryButtons[i];
        engine::Label* title = button->getTitleLabel();
        // A text too wide for the button is drawn smaller, never past its edges.
        const float room = layout.entrySize.width * 0.9f;
        const float width = title->getContentSize().width;
        const float roomHigh = layout.entrySize.height * 0.8f;
        const float height = title->getContentSize().height;
        title->setScale(std::min({1.0f, width > 0.0f ? room / width : 1.0f, height > 0.0f ? roomHigh / height : 1.0f}));
        button->setMargins(0, 0);
        button->setPreferredSize(layout.entrySize);
        button->setPosition(layout.entries[i]);
    }
    if (m_rateUsButton != nullptr) {
        m_rateUsButton->setPosition(layout.rateUs);
    }
    m_levelButton->setPosition(layout.levelButton);
}

void MainMenuLayer::onEnter()
{
    AdsHelper::Ins()->checkAndShowAds();
    VoLayer::onEnter();
}

void MainMenuLayer::onKeyReleased(int keyCode, engine::Event*)
{
    if (keyCode != engine::KEY_BACK || PopupManager::getInstance()->closeTopmost()) {
        return;
    }
    // Leaving is asked, never done on one stray press.
    GenericTwoButtonPopup* popup = GenericTwoButtonPopup::show("QUIT", "Do you want to leave the game?", "YES", "NO");
    if (popup != nullptr) {
        popup->setButtonCallback([](engine::Ref* sender) {
            auto* button = dynamic_cast<engine::Node*>(sender);
            if (button != nullptr && button->getTag() == GenericTwoButtonPopup::kLeftTag) {
                engine::Director::getInstance()->end();
            }
        });
    }
}

void MainMenuLayer::menuButtonReleased(engine::Ref* sender)
{
    for (std::size_t i = 0; i < m_entryButtons.size(); ++i) {
        if (m_entryButtons[i] == sender) {
            runEntry(m_entries[i]);
            return;
        }
    }
}

void MainMenuLayer::runEntry(const MenuEntry& entry)
{
    if (entry.needsName && UserPreferences::getInstance()->getUserName().empty()) {
        EditUserNamePopup* popup = EditUserNamePopup::create();
        if (popup != nullptr) {
            // Once named, the player goes on to what the button was pressed for.
            popup->setOnNamed([this, action = entry.action] { action(*this); });
        }
        PopupManager::getInstance()->addPopup(popup);
        return;
    }
    entry.action(*this);
}

engine::ControlButton* MainMenuLayer::entryButton(std::string_view label) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].label == label) {
            return m_entryButtons[i];
        }
    }
    return nullptr;
}

void MainMenuLayer::rateUsClicked(engine::Ref*)
{
    const std::string url = engine::UserDefault::getInstance()->getStringForKey("rateUsUrl");
    if (url.empty()) {
        engine::log("rate us: no store address is set");
        return;
    }
    engine::Application::openURL(url);
}

void MainMenuLayer::levelButtonReleased(engine::Ref*)
{
    UserPreferences* preferences = UserPreferences::getInstance();
    const BotLevel next = nextBotLevel(botLevelFromName(preferences->getComputerLevel()).value_or(BotLevel::EXPERT));
    const std::string level = botLevelName(next);
    preferences->setComputerLevel(level);
    ServerConfig::getInst().m_botLevel = next;
    m_levelButton->getTitleLabel()->setString(levelTitle(level));
}
