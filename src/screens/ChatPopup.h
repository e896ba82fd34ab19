#pragma once

#include "engine/EditBox.h"
#include "ui/Popup.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Label;
class Menu;
class MenuItemImage;
class ScrollView;
}  // namespace engine

// The popup in which the player types a chat line, in the upper part of the screen so the
// keyboard leaves it visible, under the latest lines of the table's chat. Its OK hands the popup to
// the callback, which reads the line with getChatString, and then closes it. UI thread only.
class ChatPopup : public Popup, public engine::EditBoxDelegate {
public:
    using Callback = std::function<void(engine::Ref*)>;
    // The longest line the input box takes, in characters.
    static constexpr int kMaxLength = 50;
    static constexpr engine::Color3B kTypedColour{255, 244, 214};
    static constexpr engine::Color3B kPlaceholderColour{150, 140, 125};

    // Makes one and hands it to PopupManager; none if it cannot be made. `history` is the table's
    // chat so far, oldest first, as it is to be read.
    static ChatPopup* show(Callback callback, const std::vector<std::string>& history = {});
    // None if a part of it cannot be made.
    static ChatPopup* create(Callback callback, const std::vector<std::string>& history = {});
    using Popup::init;
    bool init(Callback callback, const std::vector<std::string>& history);

    // No ad while the player types.
    bool canAdsBeShown() override;
    engine::Vec2 getPopUpPosition() override;
    // The OK button calls back and closes; every sender then goes to Popup's handler.
    void click(engine::Ref* sender) override;

    // The text typed so far.
    std::string getChatString() const;

    void editBoxEditingDidBegin(engine::EditBox* editBox) override;
    void editBoxEditingDidEnd(engine::EditBox* editBox) override;
    void editBoxTextChanged(engine::EditBox* editBox, const std::string& text) override;
    void editBoxReturn(engine::EditBox* editBox) override;

    std::string getDescription() const override { return "ChatPopup"; }

    engine::EditBox* getEditBox() const { return m_editBox; }
    engine::Label* getHistoryLabel() const { return m_history; }
    // The window on the lines said: the latest in sight at first, the earlier above them.
    engine::ScrollView* getHistoryView() const { return m_historyView; }
    engine::MenuItemImage* getOkButton() const { return m_okButton; }

protected:
    ChatPopup() = default;

private:
    Callback m_callback;
    engine::EditBox* m_editBox = nullptr;
    VoSprite* m_inputBackground = nullptr;
    engine::MenuItemImage* m_okButton = nullptr;
    engine::Menu* m_menu = nullptr;
    engine::Label* m_history = nullptr;
    engine::ScrollView* m_historyView = nullptr;
};
