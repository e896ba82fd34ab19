/*
 * Builds the name popup and handles what is typed into it. The edit box reports to the popup as
 * its delegate: each change is cut to length if need be, stored in the user preferences, and takes
 * away an earlier complaint. The OK button and the Return key both end in submit(), which either
 * shows the complaint and stays open, or removes the popup and then runs the stored callback.
 */
#include "app/EditUserNamePopup.h"

#include "display/GameConfig.h"
#include "display/UserPreferences.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scale9Sprite.h"
#include "ui/PopupManager.h"
#include "ui/VoSprite.h"

namespace {

// The first `count` characters of UTF-8 text, never splitting one.
std::string firstCharacters(const std::string& text, int count)
{
    std::size_t end = 0;
    for (int seen = 0; end < text.size() && seen < count; ++seen) {
        ++end;
        // Bytes of the form 10xxxxxx continue a character, so they are taken along with its first
        // byte. For "é", the bytes C3 A9, the step above passes C3 and this loop passes A9.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            ++end;
        }
    }
    return text.substr(0, end);
}

// Counts the bytes that begin a character, so "José" is 4 though it takes 5 bytes. It must agree
// with firstCharacters() on what one character is, or a cut text could still count as too long.
int characterCount(const std::string& text)
{
    int count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

}  // namespace

EditUserNamePopup* EditUserNamePopup::create()
{
    return finishCreate(new EditUserNamePopup());
}

bool EditUserNamePopup::init()
{
    // This has to come first: the positions below are reckoned from the popup's size, and the
    // parts are added to its background.
    if (!initWithBG("popup/background_small.png", true, "Select a user name") || background == nullptr) {
        return false;
    }
    const engine::Size size = getPopUpSize();
    const engine::Vec2 centre(size.width / 2.0f, size.height / 2.0f);

    // The same image is used twice: as a sprite, whose size the edit box takes over, and as the
    // stretchable background that the edit box is given.
    m_textInputSprite = VoSprite::create("popup/textinput_bg.png");
    engine::Scale9Sprite* boxBackground = engine::Scale9Sprite::create("popup/textinput_bg.png");
    if (m_textInputSprite == nullptr || boxBackground == nullptr) {
        return false;
    }
    m_textInputSprite->setPosition(centre);
    addChildToBg(m_textInputSprite);

    m_editBox = engine::EditBox::create(m_textInputSprite->getContentSize(), boxBackground);
    if (m_editBox == nullptr) {
        return false;
    }
    m_editBox->setPosition(centre);
    m_editBox->setFont("fonts/arial.ttf", 25);
    // Light on the dark field, and the hint dimmer than anything typed.
    m_editBox->setFontColor(kTypedColour);
    m_editBox->setPlaceHolder("Name:");
    m_editBox->setPlaceholderFontColor(kPlaceholderColour);
    m_editBox->setMaxLength(kMaxTypedLength);
    m_editBox->setLimitNote("A name has at most 8 characters");
    m_editBox->setReturnType(engine::EditBox::KeyboardReturnType::DONE);
    m_editBox->setInputFlag(engine::EditBox::InputFlag::INITIAL_CAPS_SENTENCE);
    m_editBox->setDelegate(this);
    addChildToBg(m_editBox);

    m_okButton = engine::MenuItemImage::create("popup/button_bg_small.png", "popup/button_bg_small.png",
                                               [this](engine::Ref* sender) { click(sender); });
    engine::Label* ok = engine::Label::create("OK", "Helvetica-Bold", GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_MEDIUM));
    if (m_okButton == nullptr || ok == nullptr) {
        return false;
    }
    m_okButton->setPosition(size.width / 2.0f, size.height / 6.0f);
    const engine::Size button = m_okButton->getContentSize();
    ok->setPosition(button.width / 2.0f, button.height / 2.0f);
    m_okButton->addChild(ok);
    engine::Menu* menu = engine::Menu::create(m_okButton, nullptr);
    menu->setPosition(engine::Vec2::ZERO);
    addChildToBg(menu);

    // Starts empty and hidden. Its height is the middle between the box's lower edge and the
    // button's upper edge: in a popup 300 high, with a box of 60 and a button of 40, these are 120
    // and 70, which gives 95.
    m_problem = engine::Label::create("", "Helvetica", GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_SMALL));
    if (m_problem == nullptr) {
        return false;
    }
    m_problem->setColor(kProblemColour);
    // Between the box and the OK button.
    m_problem->setPosition(size.width / 2.0f,
                           (centre.y - m_textInputSprite->getContentSize().height / 2.0f + size.height / 6.0f + button.height / 2.0f) / 2.0f);
    m_problem->setVisible(false);
    addChildToBg(m_problem);
    return true;
}

engine::Vec2 EditUserNamePopup::getPopUpPosition()
{
    const engine::Size win = GameConfig::Ins()->m_winSize;
    return engine::Vec2(win.width / 2.0f, win.height * 0.7f);
}

void EditUserNamePopup::click(engine::Ref* sender)
{
    // Removing the popup may drop the last other reference to it.
    engine::RefPtr<EditUserNamePopup> keep(this);
    // The null test matters because m_okButton is itself null until init() has made it, and a null
    // sender would then match.
    if (sender != nullptr && sender == m_okButton) {
        submit();
        return;
    }
    Popup::click(sender);
}

void EditUserNamePopup::submit()
{
    // Removing the popup may drop the last other reference to it.
    engine::RefPtr<EditUserNamePopup> keep(this);
    const std::string name = m_editBox->getText();
    // True for an empty text as well as for one of spaces only. The popup stays open and keeps its
    // callback for the next try.
    if (name.find_first_not_of(' ') == std::string::npos) {
        m_problem->setString("Please type a name to play under");
        m_problem->setVisible(true);
        return;
    }
    PopupManager::getInstance()->removePopup(this);
    if (m_onNamed) {
        // The callback is moved out before it runs, so it runs once at most, and it may set a new
        // one on this popup without replacing the function being executed.
        const std::function<void()> next = std::move(m_onNamed);
        m_onNamed = nullptr;
        next();
    }
}

void EditUserNamePopup::editBoxEditingDidBegin(engine::EditBox* editBox)
{
    engine::log("editBox %p DidBegin !", static_cast<void*>(editBox));
}

void EditUserNamePopup::editBoxEditingDidEnd(engine::EditBox* editBox)
{
    engine::log("editBox %p DidEnd !", static_cast<void*>(editBox));
}

void EditUserNamePopup::editBoxTextChanged(engine::EditBox* editBox, const std::string& text)
{
    // A text of 12 characters is cut to its first 10. The name is then read back from the box, so
    // that what is stored is what the box holds.
    if (characterCount(text) > kMaxNameLength) {
        editBox->setText(firstCharacters(text, kMaxNameLength).c_str());
    }
    const std::string name = editBox->getText();
    UserPreferences::getInstance()->setUsername(name);
    // The label is made last in init(), after the delegate is set, so a change reported before
    // that finds none.
    if (m_problem != nullptr) {
        m_problem->setVisible(false);
    }
    engine::log("username: %s", name.c_str());
}

void EditUserNamePopup::editBoxReturn(engine::EditBox*)
{
    // The name was stored with every change; Return submits it as OK does.
    submit();
}
