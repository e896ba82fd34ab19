/*
 * Builds the main menu from the entry list and runs the entry whose button is released. m_entries
 * and m_entryButtons run in parallel, so an index found in one is used in the other. init makes
 * the nodes and leaves their places to relayout, which can run again for another window size. An
 * entry that needs a name goes through the name popup first when the player has none.
 */
#include "app/MainMenuLayer.h"

#include "app/AdsHelper.h"
#include "app/EditUserNamePopup.h"
#include "app/MenuLayout.h"
#include "display/GameConfig.h"
#include "display/UserPreferences.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Label.h"
#include "ui/GenericTwoButtonPopup.h"
#include "util/ServerLog.h"
#include "ui/PopupManager.h"
#include "ui/VoSprite.h"
#include "ui/VoUI.h"

#include <algorithm>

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
    if (ServerLog::enabled(LOGLEVEL_DEBUG)) {
        engine::log("heyheyheyhey %s", font.c_str());
    }
    m_entries = mainMenuEntries();
    for (const MenuEntry& entry : m_entries) {
        engine::ControlButton* button = VoUI::getButtonWithText(entry.label.c_str(), font.c_str(), FONTSIZE_LARGE);
        // Giving up on the whole menu keeps the two lists equally long; a skipped button would
        // shift later presses to the wrong entry.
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

    m_title = engine::Label::create("Cribbage", config->getFontName("GROBOLD"), config->getAbsoluteFontSize(FONTSIZE_XLARGE) * 1.8f);
    if (m_title == nullptr) {
        return false;
    }
    m_title->enableShadow(engine::Size(-5.0f, -5.0f), 0.5f, 0.7f);
    addChild(m_title);
    // Only now do the title and the buttons exist; relayout uses the title without a null check.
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
        // Guards the divisions below. The image is stretched on each axis by itself to fill the
        // window: a 1024 by 768 image in a 1280 by 720 window gets scales of 1.25 and 0.9375.
        if (bg.width > 0.0f && bg.height > 0.0f) {
            m_background->setScaleX(win.width / bg.width);
            m_background->setScaleY(win.height / bg.height);
        }
        m_background->setPosition(win.width / 2.0f, win.height / 2.0f);
    }
    for (std::size_t i = 0; i < m_entryButtons.size() && i < layout.entries.size(); ++i) {
        engine::ControlButton* button = m_entryButtons[i];
        VoUI::fitButton(button, layout.entrySize);
        button->setPosition(layout.entries[i]);
    }
    m_title->setPosition(layout.title);
    VoUI::fitLabel(m_title, layout.titleWidth, 200.0f);
}

void MainMenuLayer::onEnter()
{
    AdsHelper::Ins()->checkAndShowAds();
    VoLayer::onEnter();
}

void MainMenuLayer::onKeyReleased(int keyCode, engine::Event*)
{
    // The order of the tests matters: closeTopmost is reached only for the back key, so other keys
    // leave popups alone. A press that closes a popup is used up and does not go on to the quit
    // question.
    if (keyCode != engine::KEY_BACK || PopupManager::getInstance()->closeTopmost()) {
        return;
    }
    // Leaving is asked, never done on one stray press.
    GenericTwoButtonPopup* popup = GenericTwoButtonPopup::show("QUIT", "Do you want to leave the game?", "YES", "NO");
    if (popup != nullptr) {
        popup->setButtonCallback([](engine::Ref* sender) {
            auto* button = dynamic_cast<engine::Node*>(sender);
            // The left button is YES. NO, or a sender that is not a node, does nothing here.
            if (button != nullptr && button->getTag() == GenericTwoButtonPopup::kLeftTag) {
                engine::Director::getInstance()->end();
            }
        });
    }
}

// All the buttons share this handler, so the sender's pointer tells which entry was meant.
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
        // The action is copied into the callback, so it does not hang on the entry reference after
        // this method returns. It runs directly, not through runEntry, so the name is not asked
        // for a second time.
        if (popup != nullptr) {
            // Once named, the player goes on to what the button was pressed for.
            popup->setOnNamed([this, action = entry.action] { action(*this); });
        }
        PopupManager::getInstance()->addPopup(popup);
        return;
    }
    entry.action(*this);
}

// Finds a button by its exact label, the first if two are alike; null when no entry has it.
engine::ControlButton* MainMenuLayer::entryButton(std::string_view label) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].label == label) {
            return m_entryButtons[i];
        }
    }
    return nullptr;
}
