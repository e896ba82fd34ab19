/*
 * Builds the code entry popup and turns typing, buttons and server answers into a message under
 * the field or into closing. Each edit is filtered and clears the last message. Join and the
 * keyboard's return both lead to submit, which checks the length and sends the code; the reply
 * comes later through showAnswer, which closes the popup or says what went wrong. Cancel and the
 * close button also run the leave callback, which a successful join does not.
 */
#include "screens/JoinFriendPopup.h"

#include "display/GameConfig.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scale9Sprite.h"
#include "net/RfbProtocol.h"
#include "screens/FriendActions.h"
#include "screens/FriendTexts.h"
#include "ui/PopupManager.h"
#include "ui/VoSprite.h"

// submit calls through `actions` unchecked, so it must not be null and must outlive the popup.
// `leave` may be empty.
JoinFriendPopup* JoinFriendPopup::create(FriendActions* actions, std::function<void()> leave)
{
    auto* popup = new JoinFriendPopup();
    popup->m_actions = actions;
    popup->m_leave = std::move(leave);
    return finishCreate(popup);
}

bool JoinFriendPopup::init()
{
    if (!initWithBG("popup/background_small.png", true, FriendTexts::kJoinFriend) || background == nullptr) {
        return false;
    }
    const engine::Size size = getPopUpSize();
    GameConfig* config = GameConfig::Ins();
    engine::Label* ask = FriendTexts::label("Your friend's code:", config->getAbsoluteFontSize(FONTSIZE_SMALL));
    VoSprite* field = VoSprite::create("popup/textinput_bg.png");
    // The image is loaded twice: the sprite gives the field its size, and this one becomes the
    // edit box's own background.
    engine::Scale9Sprite* boxBackground = engine::Scale9Sprite::create("popup/textinput_bg.png");
    if (ask == nullptr || field == nullptr || boxBackground == nullptr) {
        return false;
    }
    ask->setWidth(size.width * kMessageWidthShare);
    ask->setPosition(size.width / 2.0f, size.height * 0.74f);
    addChildToBg(ask);
    const engine::Vec2 at(size.width / 2.0f, size.height * 0.53f);
    field->setPosition(at);
    addChildToBg(field);
    m_editBox = engine::EditBox::create(field->getContentSize(), boxBackground);
    if (m_editBox == nullptr) {
        return false;
    }
    m_editBox->setPosition(at);
    m_editBox->setFont("fonts/arial.ttf", 34);
    m_editBox->setFontColor(kTypedColour);
    m_editBox->setPlaceHolder("Code");
    m_editBox->setPlaceholderFontColor(kPlaceholderColour);
    // The same constant is tested in submit, so a full field is exactly what can be sent.
    m_editBox->setMaxLength(rfbFriendCodeLength);
    m_editBox->setReturnType(engine::EditBox::KeyboardReturnType::GO);
    m_editBox->setInputFlag(engine::EditBox::InputFlag::INITIAL_CAPS_ALL_CHARACTERS);
    m_editBox->setDelegate(this);
    addChildToBg(m_editBox);

    m_answer = FriendTexts::label("", config->getAbsoluteFontSize(FONTSIZE_SMALL));
    m_cancelButton = FriendTexts::button(FriendTexts::kCancel, size.width * 0.34f, true, [this] { cancel(); });
    m_joinButton = FriendTexts::button(FriendTexts::kJoin, size.width * 0.34f, false, [this] { submit(); });
    if (m_answer == nullptr || m_cancelButton == nullptr || m_joinButton == nullptr) {
        return false;
    }
    m_answer->setWidth(size.width * kMessageWidthShare);
    m_answer->setPosition(size.width / 2.0f, size.height * 0.33f);
    addChildToBg(m_answer);
    m_cancelButton->setPosition(size.width * 0.27f, size.height * 0.13f);
    m_joinButton->setPosition(size.width * 0.73f, size.height * 0.13f);
    engine::Menu* menu = engine::Menu::create();
    // At zero, the menu leaves the button positions above measured from the background's corner,
    // like the other parts.
    menu->setPosition(engine::Vec2::ZERO);
    menu->addChild(m_cancelButton);
    menu->addChild(m_joinButton);
    addChildToBg(menu);
    return true;
}

engine::Vec2 JoinFriendPopup::getPopUpPosition()
{
    // High, above the keyboard.
    const engine::Size win = GameConfig::Ins()->m_winSize;
    return engine::Vec2(win.width / 2.0f, win.height * 0.7f);
}

void JoinFriendPopup::say(const std::string& text, bool problem)
{
    m_answer->setString(text);
    m_answer->setColor(problem ? kProblemColour : kTypedColour);
}

void JoinFriendPopup::submit()
{
    const std::string code = m_editBox->getText();
    // An empty or partly typed code stops here and nothing is sent. The 5 in the message is
    // written out by hand, so it has to change together with rfbFriendCodeLength.
    if (code.size() != static_cast<std::size_t>(rfbFriendCodeLength)) {
        say("A code has 5 letters", true);
        return;
    }
    // False means the code did not go out. The popup stays open with the code still in the field,
    // so the player can simply press Join again.
    if (!m_actions->sendJoinByCode(code)) {
        say("Not connected yet: try again in a moment", true);
        return;
    }
    say("Looking for the table…", false);
}

void JoinFriendPopup::showAnswer(const RfbJoinByCodeResultMsg& answer)
{
    if (answer.result == RfbJoinByCodeResult::Joined) {
        // Removing the popup may drop the last reference to it; this one keeps the object alive
        // until the function returns.
        engine::RefPtr<JoinFriendPopup> keep(this);
        PopupManager::getInstance()->removePopup(this);
        return;
    }
    say(FriendTexts::answerText(answer.result, answer.waitSeconds), true);
}

void JoinFriendPopup::showUnavailable(const char* why)
{
    m_joinButton->setVisible(false);
    say(why, true);
}

void JoinFriendPopup::editBoxTextChanged(engine::EditBox* editBox, const std::string& text)
{
    const std::string code = FriendTexts::codeOnly(text);
    // Written back only when the filter changed something, so text that is already clean is left
    // alone.
    if (code != text) {
        editBox->setText(code.c_str());
    }
    // The message was about the code before this edit.
    m_answer->setString("");
}

void JoinFriendPopup::editBoxReturn(engine::EditBox*)
{
    submit();
}

void JoinFriendPopup::click(engine::Ref* sender)
{
    // Without the null test, a null sender would match a close button that does not exist. Closing
    // goes through cancel so that the leave callback runs here too.
    if (sender != nullptr && sender == closeButton) {
        cancel();
        return;
    }
    Popup::click(sender);
}

void JoinFriendPopup::cancel()
{
    // m_leave is read after the popup has been removed, so the object must be held until then.
    engine::RefPtr<JoinFriendPopup> keep(this);
    PopupManager::getInstance()->removePopup(this);
    if (m_leave) {
        m_leave();
    }
}
