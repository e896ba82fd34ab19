/*
 * Builds a message box with two labelled choices and reports the chosen one to a callback.
 * create() makes the object and runs initWithText(), which takes the shade, panel, close button
 * and title from the base class and then hangs the message and a menu from the panel. Both show()
 * forms add the hand-over to PopupManager. A press on either choice or on the close button arrives
 * in click(), where the tag decides whether the popup goes at once or the base class handles the
 * press.
 */
#include "ui/GenericTwoButtonPopup.h"

#include "display/GameConfig.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "ui/PopupManager.h"
#include "ui/VoUI.h"

GenericTwoButtonPopup* GenericTwoButtonPopup::create(const char* message, const char* title, const char* leftText,
                                                     const char* rightText)
{
    GenericTwoButtonPopup* popup = new GenericTwoButtonPopup();
    if (!popup->initWithText(message, title, leftText, rightText)) {
        popup->release();
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

GenericTwoButtonPopup* GenericTwoButtonPopup::show(const char* title, const char* message, const char* leftText,
                                                   const char* rightText)
{
    // create() takes the message first and show() the title first; both are plain strings, so the
    // compiler would accept a swap.
    GenericTwoButtonPopup* popup = create(message, title, leftText, rightText);
    if (popup != nullptr) {
        PopupManager::getInstance()->addPopup(popup);
    }
    return popup;
}

GenericTwoButtonPopup* GenericTwoButtonPopup::show(int tag, const char* title, const char* message,
                                                   const char* leftText, const char* rightText)
{
    GenericTwoButtonPopup* popup = create(message, title, leftText, rightText);
    if (popup != nullptr) {
        // The tag is set before the hand-over, so the popup already carries it when the manager
        // receives it.
        popup->setTag(tag);
        PopupManager::getInstance()->addPopup(popup);
    }
    return popup;
}

engine::MenuItemImage* GenericTwoButtonPopup::makeButton(const char* text, const engine::Vec2& place, int tag,
                                                         const char* image)
{
    GameConfig* config = GameConfig::Ins();
    engine::Label* label = engine::Label::create(text, config->getFontName("GROBOLD"),
                                                 config->getAbsoluteFontSize(FONTSIZE_MEDIUM));
    // One picture serves both button states. The lambda holds a bare pointer to the popup and
    // calls the virtual click(), so a subclass's override gets the press.
    engine::MenuItemImage* button = engine::MenuItemImage::create(
        image, image, [this](engine::Ref* sender) { click(sender); });
    if (label == nullptr || button == nullptr) {
        return nullptr;
    }
    button->setTag(tag);
    button->setPosition(place);
    // The label becomes a child of the button, so it is centred in the button's own space and
    // grows with it when the base class enlarges a small button.
    const engine::Size size = button->getContentSize();
    label->setPosition(size.width / 2.0f, size.height / 2.0f);
    // A longer word ("Play again") is drawn smaller, inside the button's rim.
    VoUI::fitLabel(label, size.width * 0.82f, size.height * 0.8f);
    button->addChild(label);
    return button;
}

bool GenericTwoButtonPopup::initWithText(const char* message, const char* title, const char* leftText,
                                         const char* rightText)
{
    if (!initWithBG("popup/background_small.png", true, title) || background == nullptr) {
        return false;
    }
    // initWithBG() has set this to the panel's size, so the fractions below are places on the
    // panel: 400 wide puts the button centres at 100 and 300.
    const engine::Size size = getContentSize();
    GameConfig* config = GameConfig::Ins();

    engine::Label* text = engine::Label::create(message, config->getFontName("GROBOLD"),
                                                config->getAbsoluteFontSize(FONTSIZE_MEDIUM));
    if (text == nullptr) {
        return false;
    }
    text->setWidth(size.width * kMessageWidthShare);
    text->setPosition(size.width / 2.0f, size.height * 0.6f);
    addChildToBg(text);

    // The two choices look different, so the one that acts is not taken for the one that goes back.
    leftButton = makeButton(leftText, engine::Vec2(size.width * 0.25f, size.height / 6.0f), kLeftTag,
                            "popup/button_bg_small_red.png");
    rightButton = makeButton(rightText, engine::Vec2(size.width * 0.75f, size.height / 6.0f), kRightTag,
                             "popup/button_bg_small.png");
    if (leftButton == nullptr || rightButton == nullptr) {
        return false;
    }
    menu = engine::Menu::create();
    menu->setPosition(engine::Vec2::ZERO);
    menu->addChild(leftButton);
    menu->addChild(rightButton);
    addChildToBg(menu);
    return true;
}

// The callback runs first, while the popup has not yet been removed here. The base call then acts
// only on the close button.
void GenericTwoButtonPopup::click(engine::Ref* sender)
{
    // The callback or stash() may drop the last other reference.
    engine::RefPtr<GenericTwoButtonPopup> keep(this);
    if (buttonCallback) {
        buttonCallback(sender);
    }
    const engine::Node* node = dynamic_cast<engine::Node*>(sender);
    if (node != nullptr && (node->getTag() == kLeftTag || node->getTag() == kRightTag)) {
        stash();
    }
    Popup::click(sender);
}
