/*
 * Builds the popup's labels and two buttons, then redraws them from the last Standing it was
 * given. showStanding() stores that Standing and sets the texts, and update() moves the countdown
 * on between calls. Pressing the again button sends the request, marks it in the stored Standing
 * and goes through showStanding() too, so the texts are chosen in one place. Both ways out, the
 * leave button and the close button, end in leave().
 */
#include "screens/RematchPopup.h"

#include "display/GameConfig.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "screens/FriendActions.h"
#include "screens/FriendTexts.h"
#include "ui/PopupManager.h"


RematchPopup* RematchPopup::create(FriendActions* actions, std::function<void()> leave)
{
    auto* popup = new RematchPopup();
    popup->m_actions = actions;
    popup->m_leave = std::move(leave);
    return finishCreate(popup);
}

bool RematchPopup::init()
{
    if (!initWithBG("popup/background_small.png", true, "Another game?") || background == nullptr) {
        return false;
    }
    const engine::Size size = getPopUpSize();
    GameConfig* config = GameConfig::Ins();
    m_score = FriendTexts::label("", config->getAbsoluteFontSize(FONTSIZE_LARGE));
    m_countdown = FriendTexts::label("", config->getAbsoluteFontSize(FONTSIZE_SMALL));
    m_status = FriendTexts::label("", config->getAbsoluteFontSize(FONTSIZE_SMALL));
    m_leaveButton = FriendTexts::button(FriendTexts::kLeave, size.width * 0.34f, true, [this] { this->leave(); });
    m_againButton = FriendTexts::button(FriendTexts::kPlayAgain, size.width * 0.34f, false, [this] {
        // Keeps the popup alive until the handler ends, because its members are still used after
        // sendRematch() returns.
        engine::RefPtr<RematchPopup> keep(this);
        // On a failed send iAsked stays false and the button stays visible, so the player can
        // press it again.
        if (!m_actions->sendRematch(true)) {
            m_status->setString("Not connected: no other game");
            return;
        }
        m_standing.iAsked = true;
        showStanding(m_standing);
    });
    if (m_score == nullptr || m_countdown == nullptr || m_status == nullptr || m_leaveButton == nullptr ||
        m_againButton == nullptr) {
        return false;
    }
    m_score->setWidth(size.width * kMessageWidthShare);
    m_score->setPosition(size.width / 2.0f, size.height * 0.64f);
    addChildToBg(m_score);
    m_countdown->setPosition(size.width / 2.0f, size.height * 0.46f);
    addChildToBg(m_countdown);
    m_status->setWidth(size.width * kMessageWidthShare);
    m_status->setPosition(size.width / 2.0f, size.height * 0.33f);
    addChildToBg(m_status);
    m_leaveButton->setPosition(size.width * 0.27f, size.height * 0.13f);
    m_againButton->setPosition(size.width * 0.73f, size.height * 0.13f);
    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(engine::Vec2::ZERO);
    menu->addChild(m_leaveButton);
    menu->addChild(m_againButton);
    addChildToBg(menu);
    return true;
}

void RematchPopup::showStanding(const Standing& standing)
{
    m_standing = standing;
    m_score->setString(standing.score);
    // A closed table overrides the other flags: the countdown stops and only the leave button
    // remains.
    if (standing.ended) {
        m_secondsLeft.stop();
        m_countdown->setString("");
        m_status->setString("No other game: the table is closed");
        m_againButton->setVisible(false);
        return;
    }
    m_secondsLeft.start(standing.secondsLeft);
    showSecondsLeft();
    // Tested before otherAsked, so with both flags set the text is still the waiting one.
    if (standing.iAsked) {
        m_againButton->setVisible(false);
        m_status->setString("Waiting for " + standing.otherName + "…");
    } else if (standing.otherAsked) {
        m_status->setString(standing.otherName + " wants another game");
    } else {
        m_status->setString("A new game starts when you both ask");
    }
}

void RematchPopup::showSecondsLeft()
{
    m_countdown->setString(std::to_string(m_secondsLeft.shown()) + " s to answer");
}

void RematchPopup::update(float dt)
{
    if (m_secondsLeft.tick(dt)) {
        showSecondsLeft();
    }
}

void RematchPopup::onEnter()
{
    Popup::onEnter();
    scheduleUpdate();
}

void RematchPopup::click(engine::Ref* sender)
{
    // The null test matters when closeButton is null too: a null sender would otherwise match it
    // and leave the table.
    if (sender != nullptr && sender == closeButton) {
        leave();
        return;
    }
    Popup::click(sender);
}

void RematchPopup::leave()
{
    // Removing the popup may drop the last other reference to it, and m_leave is still read and
    // called after that.
    engine::RefPtr<RematchPopup> keep(this);
    // Once the table has closed there is no question left to answer, so no refusal is sent.
    if (!m_standing.ended) {
        m_actions->sendRematch(false);
    }
    PopupManager::getInstance()->removePopup(this);
    if (m_leave) {
        m_leave();
    }
}
