#pragma once

#include "engine/EditBox.h"
#include "net/RfbMessage.h"
#include "ui/Popup.h"

#include <functional>

class FriendActions;

namespace engine {
class MenuItemSprite;
}  // namespace engine

// "Join a friend": a field for the friend's code, which takes only the letters a code can have,
// upper-cased, and Join; the server's answer shows under the field, and Cancel (or the close
// button) goes back to the menu. Return joins as the button does.
class JoinFriendPopup : public Popup, public engine::EditBoxDelegate {
public:
    static constexpr engine::Color3B kTypedColour{255, 244, 214};
    static constexpr engine::Color3B kPlaceholderColour{150, 140, 125};
    static constexpr engine::Color3B kProblemColour{255, 120, 100};

    // `leave` takes the player back to the menu. None when a part cannot be made.
    static JoinFriendPopup* create(FriendActions* actions, std::function<void()> leave);

    bool init() override;
    engine::Vec2 getPopUpPosition() override;
    bool canAdsBeShown() override { return false; }
    void click(engine::Ref* sender) override;
    // Sends the code typed, once it is a whole one.
    void submit();
    // The server's answer to the code given.
    void showAnswer(const RfbJoinByCodeResultMsg& answer);
    // Nobody can be seated by a code (`why`).
    void showUnavailable(const char* why);

    void editBoxTextChanged(engine::EditBox* editBox, const std::string& text) override;
    void editBoxReturn(engine::EditBox* editBox) override;

    std::string getDescription() const override { return "JoinFriendPopup"; }

    engine::EditBox* m_editBox = nullptr;
    engine::Label* m_answer = nullptr;
    engine::MenuItemSprite* m_joinButton = nullptr;
    engine::MenuItemSprite* m_cancelButton = nullptr;

protected:
    JoinFriendPopup() = default;

private:
    void cancel();
    void say(const std::string& text, bool problem);

    FriendActions* m_actions = nullptr;
    std::function<void()> m_leave;
};
