/*
 * Shows the code of a friend's table and lets the player cancel, switch to the computer or ask for
 * a new code. The buttons send their requests through FriendActions, and the server's answers come
 * back through showCode, which picks what is visible. Between answers, update counts the remaining
 * seconds down on the frame clock. The countdown runs only while the status line is meant to show
 * the time, since each change of second rewrites that line.
 */
#include "screens/FriendCodePopup.h"

#include "display/GameConfig.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "screens/FriendActions.h"
#include "screens/FriendTexts.h"
#include "ui/PopupManager.h"


namespace {

// The code stands out from everything else on the panel: read aloud across a room.
constexpr float kCodeScale = 1.9f;

}  // namespace

FriendCodePopup* FriendCodePopup::create(FriendActions* actions, std::function<void()> leave)
{
    auto* popup = new FriendCodePopup();
    popup->m_actions = actions;
    popup->m_leave = std::move(leave);
    return finishCreate(popup);
}

bool FriendCodePopup::init()
{
    if (!initWithBG("popup/background_small.png", true, FriendTexts::kPlayFriend) || background == nullptr) {
        return false;
    }
    const engine::Size size = getPopUpSize();
    GameConfig* config = GameConfig::Ins();
    engine::Label* tell = FriendTexts::label("Give your friend this code:", config->getAbsoluteFontSize(FONTSIZE_SMALL));
    m_code = FriendTexts::label("", config->getAbsoluteFontSize(FONTSIZE_XLARGE));
    m_status = FriendTexts::label("Asking the server for a code…", config->getAbsoluteFontSize(FONTSIZE_SMALL));
    m_cancelButton = FriendTexts::button(FriendTexts::kCancel, size.width * 0.3f, true, [this] { cancel(); });
    m_computerButton = FriendTexts::button(FriendTexts::kPlayComputerInstead, size.width * 0.58f, false, [this] {
        // Removing the popup may drop the last reference to it while its own button callback is
        // still running; this one keeps it alive until the callback returns.
        engine::RefPtr<FriendCodePopup> keep(this);
        m_actions->sendFriendTable(RfbFriendTableAction::PlayComputer);
        PopupManager::getInstance()->removePopup(this);
    });
    m_newCodeButton = FriendTexts::button(FriendTexts::kNewCode, size.width * 0.4f, false, [this] {
        m_actions->sendFriendTable(RfbFriendTableAction::Open);
        // The button goes at once, so one press sends one request; the code itself stays hidden
        // until the server reports an open one.
        m_newCodeButton->setVisible(false);
        m_status->setString("Asking the server for a code…");
    });
    if (tell == nullptr || m_code == nullptr || m_status == nullptr || m_cancelButton == nullptr ||
        m_computerButton == nullptr || m_newCodeButton == nullptr) {
        return false;
    }
    tell->setPosition(size.width / 2.0f, size.height * 0.74f);
    addChildToBg(tell);
    m_code->setScale(kCodeScale);
    m_code->setColor(engine::Color3B(255, 236, 140));
    m_code->setPosition(size.width / 2.0f, size.height * 0.52f);
    addChildToBg(m_code);
    m_status->setWidth(size.width * kMessageWidthShare);
    m_status->setPosition(size.width / 2.0f, size.height * 0.32f);
    addChildToBg(m_status);

    m_cancelButton->setPosition(size.width * 0.2f, size.height * 0.13f);
    m_computerButton->setPosition(size.width * 0.66f, size.height * 0.13f);
    // This is the same spot as the code's label, so showCode makes one of the two visible and
    // hides the other.
    m_newCodeButton->setPosition(size.width / 2.0f, size.height * 0.52f);
    m_newCodeButton->setVisible(false);
    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(engine::Vec2::ZERO);
    menu->addChild(m_cancelButton);
    menu->addChild(m_computerButton);
    menu->addChild(m_newCodeButton);
    addChildToBg(menu);
    scheduleUpdate();
    return true;
}

// Open restarts the countdown from the server's figure, which also corrects any drift of the frame
// clock. Expired swaps the code for the new-code button. Any other state changes nothing here.
void FriendCodePopup::showCode(const RfbFriendCodeMsg& code)
{
    if (code.state == RfbFriendCodeState::Open) {
        m_code->setString(FriendTexts::spaced(code.code));
        m_code->setVisible(true);
        m_newCodeButton->setVisible(false);
        m_secondsLeft.start(code.secondsLeft);
        showSecondsLeft();
    } else if (code.state == RfbFriendCodeState::Expired) {
        m_secondsLeft.stop();
        m_code->setVisible(false);
        m_newCodeButton->setVisible(true);
        m_status->setString(FriendTexts::kCodeExpired);
    }
}

void FriendCodePopup::showUnavailable(const char* why)
{
    // A countdown still running would overwrite the reason with the remaining time at its next
    // change of second.
    m_secondsLeft.stop();
    m_code->setVisible(false);
    m_computerButton->setVisible(false);
    m_status->setString(why);
}

void FriendCodePopup::showSecondsLeft()
{
    m_status->setString("It works once, for " + FriendTexts::clock(m_secondsLeft.shown()));
}

// At zero the line stays at "0:00": only the server's Expired message brings up the offer of a new
// code.
void FriendCodePopup::update(float dt)
{
    if (m_secondsLeft.tick(dt)) {
        showSecondsLeft();
    }
}

// The close button must go through cancel, so that the server is told and the player leaves the
// table; other senders keep the base class's handling.
void FriendCodePopup::click(engine::Ref* sender)
{
    if (sender != nullptr && sender == closeButton) {
        cancel();
        return;
    }
    Popup::click(sender);
}

void FriendCodePopup::cancel()
{
    // m_leave is a member and is read after the popup has been removed, so the object has to
    // outlive removePopup.
    engine::RefPtr<FriendCodePopup> keep(this);
    m_actions->sendFriendTable(RfbFriendTableAction::Cancel);
    PopupManager::getInstance()->removePopup(this);
    if (m_leave) {
        m_leave();
    }
}
