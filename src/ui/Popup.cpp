/*
 * Gives popups their common frame: a shade that takes touches, an optional panel, and on it a
 * close button and a title. initWithBG() builds these, and subclasses then add their content to
 * the panel. relayout() fits the frame to the current window, while fitButtonsToFingers() enlarges
 * low buttons and has placeTitle() make room for the close button. Leaving goes through
 * PopupManager, by stash() or close(). Without a panel, the steps that depend on it do nothing.
 */
#include "ui/Popup.h"

#include "display/GameConfig.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "ui/PopupLayout.h"
#include "ui/PopupManager.h"
#include "ui/TouchEatingLayer.h"
#include "ui/VoSprite.h"

#include <algorithm>

Popup* Popup::create()
{
    return finishCreate(new Popup());
}

bool Popup::init()
{
    // The flags are read during init, so a subclass must set them before calling it. The title is
    // a single space, so a label exists for setTitle() to fill later.
    return initWithBG("popup/background_small.png", hasCloseAndTitle, " ");
}

bool Popup::initWithBG(const char* backgroundFile, bool withCloseAndTitle, const char* title)
{
    if (!VoLayer::init()) {
        return false;
    }
    const engine::Size win = GameConfig::Ins()->m_winSize;
    // Half of a centred shade lies on each side of the origin, so it needs twice the window's
    // size: for 400 by 300 it reaches from (-400, -300) to (400, 300).
    touchBlocker = TouchEatingLayer::create(engine::Color4B(0, 0, 0, 100), win.width * 2.0f, win.height * 2.0f);
    if (touchBlocker == nullptr) {
        return false;
    }
    touchBlocker->setTouchMode(engine::Touch::DispatchMode::ONE_BY_ONE);
    // Centred on the popup's origin, the shade covers the whole window.
    touchBlocker->ignoreAnchorPointForPosition(false);
    touchBlocker->setPosition(engine::Vec2::ZERO);
    addChild(touchBlocker);

    if (hasBackground) {
        background = VoSprite::create(backgroundFile);
        if (background == nullptr) {
            return false;
        }
        background->setPosition(getPopUpPosition());
        addChild(background);
        setContentSize(background->getContentSize());
    }

    // Both parts are children of the panel, so without one they are left out even when asked for.
    if (withCloseAndTitle && background != nullptr) {
        closeButton = engine::MenuItemImage::create("popup/close_button.png", "popup/close_button_h.png",
                                                    [this](engine::Ref* sender) { click(sender); });
        if (closeButton == nullptr) {
            return false;
        }
        const engine::Size bg = background->getContentSize();
        const engine::Size button = closeButton->getContentSize();
        // The button's corner meets the background's top-right corner.
        closeButton->setPosition(bg.width - button.width / 2.0f, bg.height - button.height / 2.0f);
        engine::Menu* menu = engine::Menu::create();
        menu->setPosition(engine::Vec2::ZERO);
        menu->addChild(closeButton);
        // Order 1 keeps the close button above content that addChildToBg() adds at the default
        // order.
        background->addChild(menu, 1);

        titleLabel = engine::Label::create(title, GameConfig::Ins()->getFontName("GROBOLD"),
                                           GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_LARGE));
        if (titleLabel == nullptr) {
            return false;
        }
        titleLabel->enableShadow(engine::Size(-5.0f, -5.0f), 0.5f, 0.7f);
        background->addChild(titleLabel);
        placeTitle();

        // The opening animation fades only the panel node; cascading makes its buttons and text
        // fade with it.
        background->setCascadeOpacityEnabled(true);
        addPopAnimation(background);
    }
    return true;
}

void Popup::relayout()
{
    fitButtonsToFingers();
    const engine::Size win = GameConfig::Ins()->m_winSize;
    touchBlocker->setContentSize(engine::Size(win.width * 2.0f, win.height * 2.0f));
    if (background != nullptr) {
        background->setPosition(getPopUpPosition());
    } else {
        // With no panel to give a size, the popup takes the window's, so a subclass can centre its
        // parts on it.
        setContentSize(win);
    }
}

void Popup::fitButtonsToFingers()
{
    if (background == nullptr) {
        return;
    }
    const PopupLayout layout = PopupLayout::forArea(GameConfig::Ins()->m_winSize);
    // Buttons sit inside menus rather than directly on the panel, so the whole tree below it is
    // walked, with the nodes still to visit kept in a list.
    std::vector<engine::Node*> pending(background->getChildren().begin(), background->getChildren().end());
    while (!pending.empty()) {
        engine::Node* node = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), node->getChildren().begin(), node->getChildren().end());
        auto* item = dynamic_cast<engine::MenuItem*>(node);
        const float height = item != nullptr ? item->getContentSize().height : 0.0f;
        // Skips nodes that are not menu items, and items without height, which would divide by
        // zero below.
        if (height <= 0.0f) {
            continue;
        }
        // Drawn as made where it is tall enough, so a window turned back shows it as before.
        const float scale = std::max(1.0f, layout.smallestButton / height);
        // The height is the unscaled one, so repeated calls do not compound: with a smallest
        // button of 60, a height of 40 gives 1.5 each time and a height of 80 gives 1.
        if (scale == item->getScaleY()) {
            continue;
        }
        item->setScale(scale);
        if (item == closeButton) {
            // Its corner still meets the panel's.
            const engine::Size bg = background->getContentSize();
            const engine::Size button = closeButton->getContentSize() * scale;
            closeButton->setPosition(bg.width - button.width / 2.0f, bg.height - button.height / 2.0f);
            placeTitle();
        }
    }
}

void Popup::onEnter()
{
    // Subclasses add their buttons after initWithBG(), so this is where those are first measured.
    fitButtonsToFingers();
    if (touchBlocker != nullptr) {
        touchBlocker->setTouchEnabled(true);
        touchBlocker->setSwallowsTouches(true);
    }
    VoLayer::onEnter();
}

void Popup::setOpacity(std::uint8_t opacity)
{
    VoLayer::setOpacity(opacity);
}

bool Popup::canAdsBeShown()
{
    return true;
}

// Removal may drop the last reference to the popup, so a caller that still needs it afterwards
// must hold one of its own.
void Popup::stash()
{
    PopupManager::getInstance()->removePopup(this);
}

void Popup::close()
{
    PopupManager::getInstance()->removePopup(this);
}

engine::Vec2 Popup::getPopUpPosition()
{
    const engine::Size win = GameConfig::Ins()->m_winSize;
    return engine::Vec2(win.width / 2.0f, win.height / 2.0f);
}

engine::Size Popup::getPopUpSize()
{
    return background != nullptr ? background->getContentSize() : engine::Size::ZERO;
}

// Without a panel the node is not attached anywhere.
void Popup::addChildToBg(engine::Node* node)
{
    if (background != nullptr) {
        background->addChild(node);
    }
}

void Popup::click(engine::Ref* sender)
{
    // A popup without a close button has a null closeButton, which a null sender would otherwise
    // match.
    if (sender != nullptr && sender == closeButton) {
        close();
    }
}

void Popup::setTitle(const char* text)
{
    if (titleLabel != nullptr) {
        titleLabel->setString(text);
        // New text changes the label's width, so its scale and place are worked out again.
        placeTitle();
    }
}

void Popup::placeTitle()
{
    if (titleLabel == nullptr || background == nullptr) {
        return;
    }
    const engine::Size bg = background->getContentSize();
    const engine::Size text = titleLabel->getContentSize();
    // Centred, the title keeps a little clear of the close button on the right and as far from
    // the left edge: a long title is drawn smaller rather than under the button.
    const float button =
        closeButton != nullptr ? closeButton->getContentSize().width * closeButton->getScaleX() * 1.25f : 0.0f;
    const float room = bg.width - 2.0f * button;
    // On a panel 400 wide with a close button of 40, each side keeps 50 and the room is 300: a
    // title of 450 is drawn at two thirds, one of 200 at full size. The width is the unscaled one,
    // so a shorter title later returns to full size.
    titleLabel->setScale(text.width > room && text.width > 0.0f ? room / text.width : 1.0f);
    titleLabel->setPosition(bg.width / 2.0f, bg.height - text.height * 0.7f);
}

void Popup::addPopAnimation(engine::Node* node)
{
    node->setScale(1.0f);
    node->setOpacity(0);
    // The node grows to 1.1 while it fades in, then settles back to its true size, 0.2 seconds in
    // all.
    node->runAction(engine::Sequence::create({
        engine::Spawn::create({engine::ScaleTo::create(0.1f, 1.1f), engine::FadeTo::create(0.1f, kPanelOpacity)}),
        engine::ScaleTo::create(0.1f, 1.0f),
    }));
}
