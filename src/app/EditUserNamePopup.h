#pragma once

#include "engine/EditBox.h"
#include "ui/Popup.h"

#include <functional>
#include <string>

namespace engine {
class Label;
class MenuItemImage;
}  // namespace engine

// Asks for the user name. Every change of the text is stored at once, so whatever the box holds
// when the popup closes is the name, an empty one included. Stands high, above the keyboard.
class EditUserNamePopup : public Popup, public engine::EditBoxDelegate {
public:
    // The longest name kept; the box itself admits kMaxTypedLength.
    static constexpr int kMaxNameLength = 10;
    static constexpr int kMaxTypedLength = 8;
    static constexpr engine::Color3B kTypedColour{255, 244, 214};
    static constexpr engine::Color3B kPlaceholderColour{150, 140, 125};
    static constexpr engine::Color3B kProblemColour{255, 120, 100};

    // None when a part of it cannot be made.
    static EditUserNamePopup* create();

    bool init() override;
    engine::Vec2 getPopUpPosition() override;
    bool canAdsBeShown() override { return false; }
    // The OK button submits; the close button closes it.
    void click(engine::Ref* sender) override;
    // OK and Return: a name that is empty (or only spaces) is refused with a word under the box;
    // any other closes the popup and goes on with what it was opened for.
    void submit();
    void setOnNamed(std::function<void()> onNamed) { m_onNamed = std::move(onNamed); }

    void editBoxEditingDidBegin(engine::EditBox* editBox) override;
    void editBoxEditingDidEnd(engine::EditBox* editBox) override;
    void editBoxTextChanged(engine::EditBox* editBox, const std::string& text) override;
    void editBoxReturn(engine::EditBox* editBox) override;

    std::string getDescription() const override { return "EditUserNamePopup"; }

    engine::Sprite* m_textInputSprite = nullptr;
    engine::EditBox* m_editBox = nullptr;
    engine::MenuItemImage* m_okButton = nullptr;
    // Says what is wrong with the name given; hidden until then.
    engine::Label* m_problem = nullptr;

protected:
    EditUserNamePopup() = default;

private:
    std::function<void()> m_onNamed;
};
