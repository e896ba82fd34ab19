/*
 * Gives the records' screens their common frame and helpers for labels and list rows. init()
 * builds the shared parts without placing them; relayout() places them and passes the remaining
 * area to the derived screen's layoutContent(). A derived screen therefore calls relayout() once
 * its own parts exist.
 */
#include "app/RecordsScreenLayer.h"

#include "display/GameConfig.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/TableView.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Touch.h"
#include "screens/ScreenNavigator.h"
#include "ui/PopupManager.h"
#include "ui/VoSprite.h"
#include "ui/VoUI.h"

bool RecordsScreenLayer::init()
{
    if (!VoLayer::init()) {
        return false;
    }
    setKeyboardEnabled(true);
    m_background = VoSprite::create("score_board_layer/game_bg.png");
    if (m_background != nullptr) {
        addChild(m_background);
    }
    m_title = addText(this, m_titleText, FONTSIZE_XLARGE);
    VoSprite* normal = VoSprite::create("hud/home.png");
    VoSprite* pressed = VoSprite::create("hud/home_h.png");
    // The title and both home images are required, because relayout() uses the title and the
    // button unchecked. The background may be missing.
    if (m_title == nullptr || normal == nullptr || pressed == nullptr) {
        return false;
    }
    m_homeButton = engine::MenuItemSprite::create(normal, pressed, this, &RecordsScreenLayer::homeClicked);
    engine::Menu* menu = engine::Menu::create(m_homeButton, nullptr);
    // With the menu at the origin, the home button's position can be given in the layer's own
    // coordinates.
    menu->setPosition(engine::Vec2::ZERO);
    addChild(menu, 2);
    return true;
}

engine::Label* RecordsScreenLayer::addText(engine::Node* parent, const std::string& text, FontSize size)
{
    GameConfig* config = GameConfig::Ins();
    engine::Label* label = engine::Label::createWithTTF(text, config->getFontName("arial"), config->getAbsoluteFontSize(size));
    if (label != nullptr) {
        parent->addChild(label, 1);
    }
    return label;
}

engine::TableViewCell* RecordsScreenLayer::rowCell(engine::TableView* table, const engine::Size& size,
                                                   const engine::Color4F& colour)
{
    engine::TableViewCell* cell = table->dequeueCell();
    if (cell == nullptr) {
        cell = engine::TableViewCell::create();
    }
    // A reused cell still carries the row it showed before, so it is emptied ahead of drawing the
    // new band.
    cell->removeAllChildren();
    cell->setContentSize(size);
    engine::DrawNode* band = engine::DrawNode::create();
    // The band stops 1 unit short of each edge, which leaves a gap of 2 between neighbouring rows.
    band->drawSolidRect(engine::Vec2(1.0f, 1.0f), engine::Vec2(size.width - 1.0f, size.height - 1.0f), colour);
    cell->addChild(band);
    return cell;
}

engine::Color4F RecordsScreenLayer::rowColour(ssize_t idx)
{
    return engine::Color4F(0.0f, 0.0f, 0.0f, idx % 2 == 0 ? 0.35f : 0.2f);
}

void RecordsScreenLayer::relayout()
{
    const engine::Size win = GameConfig::Ins()->m_winSize;
    setContentSize(win);
    if (m_background != nullptr) {
        VoUI::stretchOver(m_background, win);
    }
    const engine::Size home = m_homeButton->getContentSize();
    const float pad = GameConfig::Ins()->getDefaultPad();
    m_homeButton->setPosition(pad + home.width / 2.0f, win.height - pad - home.height / 2.0f);
    // The title beside the home button, never under it.
    const float titleY = win.height - pad - home.height / 2.0f;
    m_title->setPosition(win.width / 2.0f, titleY);
    const float top = win.height - 2.0f * pad - home.height;
    // In a window of 800 by 480 with a pad of 10 and a home button 60 high, top is 400 and the
    // area runs from 20 to 400 upwards and from 20 to 780 across.
    layoutContent(engine::Rect(2.0f * pad, 2.0f * pad, win.width - 4.0f * pad, top - 2.0f * pad));
}

void RecordsScreenLayer::onKeyReleased(int keyCode, engine::Event*)
{
    // A popup that closes uses up the key press, so the screen stays open until back is pressed
    // again.
    if (keyCode != engine::KEY_BACK || PopupManager::getInstance()->closeTopmost()) {
        return;
    }
    // The call is virtual: a screen that overrides homeClicked() changes where the back key leads
    // as well.
    homeClicked(nullptr);
}

void RecordsScreenLayer::homeClicked(engine::Ref*)
{
    if (m_navigator != nullptr) {
        m_navigator->showMainMenu();
    }
}
