/*
 * Lays out the chat entry panel from the bottom up: an OK button, a low input field, and a
 * scrolling block of earlier lines filling the space left below the title. The size of the input
 * field decides where the history starts, so the field has to be built first. Typed text stays in
 * the edit box until OK is tapped; click then hands the popup to the stored callback, which can
 * read the text from it, and afterwards removes the popup. The edit box events change nothing in
 * the popup.
 */
#include "screens/ChatPopup.h"

#include "display/GameConfig.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scale9Sprite.h"
#include "engine/ScrollView.h"
#include "ui/PopupManager.h"

#include <algorithm>

ChatPopup* ChatPopup::show(Callback callback, const std::vector<std::string>& history)
{
    // A failed creation yields null, and nothing is handed to the manager.
    ChatPopup* popup = create(std::move(callback), history);
    if (popup != nullptr) {
        PopupManager::getInstance()->addPopup(popup);
    }
    return popup;
}

ChatPopup* ChatPopup::create(Callback callback, const std::vector<std::string>& history)
{
    // The new object starts with one reference: a failed init gives it up at once, while success
    // passes it to the autorelease pool, so a caller that keeps the popup must retain it.
    ChatPopup* popup = new ChatPopup();
    if (!popup->init(std::move(callback), history)) {
        popup->release();
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool ChatPopup::init(Callback callback, const std::vector<std::string>& history)
{
    if (!initWithBG("popup/background_small.png", true, "Chat") || background == nullptr) {
        return false;
    }
    m_callback = std::move(callback);
    const engine::Size size = getPopUpSize();
    GameConfig* config = GameConfig::Ins();

    // The box sits low, one line high, so the latest lines fit between it and the title.
    m_inputBackground = VoSprite::create("popup/chat_textinput_bg.png");
    if (m_inputBackground == nullptr) {
        return false;
    }
    const engine::Size input = m_inputBackground->getContentSize();
    const float boxHeight = 0.6f * input.height;
    // Only the height is squeezed: an image 100 high gets a scale of 0.6 and is drawn 60 high. The
    // content size stays unscaled, so the layout below works with boxHeight instead.
    m_inputBackground->setScaleY(boxHeight / input.height);
    m_inputBackground->setPosition(size.width / 2.0f, 0.42f * size.height);
    addChildToBg(m_inputBackground);

    engine::Scale9Sprite* boxImage = engine::Scale9Sprite::create("popup/textinput_bg.png");
    if (boxImage == nullptr) {
        return false;
    }
    // Created at the reduced height rather than scaled down to it, so the typed text is not
    // flattened.
    m_editBox = engine::EditBox::create(engine::Size(input.width, boxHeight), boxImage);
    if (m_editBox == nullptr) {
        return false;
    }
    m_editBox->setPosition(m_inputBackground->getPosition());
    m_editBox->setFont("fonts/arial.ttf", 25);
    // Light on the dark field, and the hint dimmer than anything typed.
    m_editBox->setFontColor(kTypedColour);
    m_editBox->setPlaceHolder("Type here");
    m_editBox->setPlaceholderFontColor(kPlaceholderColour);
    m_editBox->setMaxLength(kMaxLength);
    m_editBox->setLimitNote("A chat line has at most 50 characters");
    m_editBox->setReturnType(engine::EditBox::KeyboardReturnType::DONE);
    m_editBox->setDelegate(this);
    addChildToBg(m_editBox);

    // Every line said at the table, the latest at the bottom, just above the box; the earlier ones
    // scroll into sight by drag or wheel, and none is drawn outside the panel's frame.
    std::string lines;
    for (const std::string& line : history) {
        // The break goes before a line, not after it, so no empty row is left between the latest
        // line and the box: "a" and "b" give "a\nb".
        lines += (lines.empty() ? "" : "\n") + line;
    }
    // Below the title's line.
    const float top = size.height - 66.0f * config->m_fontScale;
    // From the box's centre up to its top edge, plus a small gap.
    const float bottom = m_editBox->getPositionY() + boxHeight / 2.0f + 6.0f;
    // On a very low panel top can fall below bottom; the view then still gets a height of 1, not a
    // negative one.
    const engine::Size view(0.88f * size.width, std::max(1.0f, top - bottom));
    m_history = engine::Label::create(lines.empty() ? " " : lines, "Helvetica",
                                      config->getAbsoluteFontSize(FONTSIZE_SMALL) * 0.65f, engine::Size(view.width, 0.0f),
                                      engine::TextHAlignment::LEFT, engine::TextVAlignment::BOTTOM);
    m_historyView = engine::ScrollView::create(view);
    if (m_history == nullptr || m_historyView == nullptr) {
        return false;
    }
    m_history->setColor(engine::Color3B(240, 226, 190));
    m_history->setAnchorPoint(engine::Vec2::ZERO);
    m_history->setPosition(engine::Vec2::ZERO);
    m_historyView->getContainer()->addChild(m_history);
    // Never shorter than the view: in a view 130 high, text of 90 gives a container of 130 and
    // text of 300 one of 300. A short history thus rests at the bottom.
    m_historyView->getContainer()->setContentSize(
        engine::Size(view.width, std::max(view.height, m_history->getContentSize().height)));
    m_historyView->setDirection(engine::ScrollView::Direction::VERTICAL);
    m_historyView->setPosition((size.width - view.width) / 2.0f, bottom);
    m_historyView->setContentOffset(engine::Vec2::ZERO);
    addChildToBg(m_historyView);

    // The lambda holds a plain pointer, so the button does not keep its own popup alive.
    m_okButton = engine::MenuItemImage::create("popup/button_bg_small.png", "popup/button_bg_small.png",
                                               [this](engine::Ref* sender) { click(sender); });
    engine::Label* label =
        engine::Label::create("OK", "Helvetica-Bold", config->getAbsoluteFontSize(FONTSIZE_MEDIUM));
    if (m_okButton == nullptr || label == nullptr) {
        return false;
    }
    m_okButton->setPosition(size.width / 2.0f, size.height / 6.0f);
    const engine::Size button = m_okButton->getContentSize();
    label->setPosition(button.width / 2.0f, button.height / 2.0f);
    m_okButton->addChild(label);
    m_menu = engine::Menu::create(m_okButton);
    m_menu->setPosition(engine::Vec2::ZERO);
    addChildToBg(m_menu);
    return true;
}

bool ChatPopup::canAdsBeShown()
{
    return false;
}

engine::Vec2 ChatPopup::getPopUpPosition()
{
    const engine::Size win = GameConfig::Ins()->m_winSize;
    return engine::Vec2(0.5f * win.width, 0.75f * win.height);
}

void ChatPopup::click(engine::Ref* sender)
{
    // The callback or the removal may drop the last other reference.
    engine::RefPtr<ChatPopup> keep(this);
    // The callback runs before the removal, while the popup is still in place and its text can be
    // read. Without a callback, OK just closes.
    if (sender != nullptr && sender == m_okButton) {
        if (m_callback) {
            m_callback(this);
        }
        PopupManager::getInstance()->removePopup(this);
    }
    // Still runs after the removal, which is why `keep` must last to the end of the method.
    Popup::click(sender);
}

std::string ChatPopup::getChatString() const
{
    // A copy, so the text outlives the popup; empty while there is no edit box.
    return m_editBox != nullptr ? std::string(m_editBox->getText()) : std::string();
}

void ChatPopup::editBoxEditingDidBegin(engine::EditBox* editBox)
{
    engine::log("editBox %p DidBegin !", static_cast<void*>(editBox));
}

void ChatPopup::editBoxEditingDidEnd(engine::EditBox* editBox)
{
    engine::log("editBox %p DidEnd !", static_cast<void*>(editBox));
}

void ChatPopup::editBoxTextChanged(engine::EditBox*, const std::string& text)
{
    engine::log("editBox Text Now: %s", text.c_str());
}

// Return on the keyboard sends nothing; the line goes out only through OK.
void ChatPopup::editBoxReturn(engine::EditBox*) {}
