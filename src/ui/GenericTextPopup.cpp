/*
 * Builds a popup with a wrapped message, a title and one OK button, and sends both OK and close
 * presses through click(). Both show() forms run create(), which runs initWithText(), and hand a
 * finished popup to PopupManager. The caller sets the callback on the popup that show() returns,
 * which is null when a part could not be made.
 */
#include "ui/GenericTextPopup.h"

#include "display/GameConfig.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "ui/PopupManager.h"

GenericTextPopup* GenericTextPopup::create(const char* message, const char* title)
{
    GenericTextPopup* popup = new GenericTextPopup();
    if (!popup->initWithText(message, title)) {
        // The reference from new is still ours here, so a failed popup is released at once; a
        // finished one is autoreleased, and a caller that wants to keep it must hold or show it.
        popup->release();
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

GenericTextPopup* GenericTextPopup::show(const char* title, const char* message)
{
    // show() takes the title first and create() the message first, so the two swap places here.
    GenericTextPopup* popup = create(message, title);
    if (popup != nullptr) {
        PopupManager::getInstance()->addPopup(popup);
    }
    return popup;
}

GenericTextPopup* GenericTextPopup::show(int tag, const char* title, const char* message)
{
    GenericTextPopup* popup = create(message, title);
    if (popup != nullptr) {
        popup->setTag(tag);
        PopupManager::getInstance()->addPopup(popup);
    }
    return popup;
}

bool GenericTextPopup::initWithText(const char* message, const char* title)
{
    // initWithBG() also succeeds without a background when hasBackground is off, and
    // addChildToBg() would then drop the message and the button silently.
    if (!initWithBG("popup/background_small.png", true, title) || background == nullptr) {
        return false;
    }
    const engine::Size size = getContentSize();
    GameConfig* config = GameConfig::Ins();
    const float fontSize = config->getAbsoluteFontSize(FONTSIZE_MEDIUM);

    engine::Label* text = engine::Label::create(message, "Helvetica", fontSize);
    if (text == nullptr) {
        return false;
    }
    text->setWidth(size.width * kMessageWidthShare);
    text->setPosition(size.width / 2.0f, size.height * 0.6f);
    addChildToBg(text);

    engine::Label* ok = engine::Label::create("OK", "Helvetica-Bold", fontSize);
    okButton = engine::MenuItemImage::create("popup/button_bg_small.png", "popup/button_bg_small.png",
                                             [this](engine::Ref* sender) { click(sender); });
    if (ok == nullptr || okButton == nullptr) {
        return false;
    }
    okButton->setPosition(size.width / 2.0f, size.height / 6.0f);
    const engine::Size button = okButton->getContentSize();
    ok->setPosition(button.width / 2.0f, button.height / 2.0f);
    okButton->addChild(ok);

    menu = engine::Menu::create();
    menu->setPosition(engine::Vec2::ZERO);
    menu->addChild(okButton);
    addChildToBg(menu);
    return true;
}

void GenericTextPopup::click(engine::Ref* sender)
{
    // The callback or stash() may drop the last other reference.
    engine::RefPtr<GenericTextPopup> keep(this);
    // The callback runs while the popup is still listed and on its scene.
    if (okCallback) {
        okCallback(this);
    }
    if (sender != nullptr && sender == okButton) {
        stash();
    }
    Popup::click(sender);
}
