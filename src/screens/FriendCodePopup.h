#pragma once

#include "net/RfbMessage.h"
#include "screens/FriendTexts.h"
#include "ui/Popup.h"

#include <functional>

class FriendActions;

namespace engine {
class MenuItemSprite;
}  // namespace engine

// "Play a friend": the code of the player's new table, large enough to read out, and how long it
// works, counted down; Cancel (back to the menu) and "Play the computer instead". Once the code has
// expired it offers a new one. The close button cancels too.
class FriendCodePopup : public Popup {
public:
    // `leave` takes the player back to the menu. None when a part cannot be made.
    static FriendCodePopup* create(FriendActions* actions, std::function<void()> leave);

    bool init() override;
    // The latest word of the server on the code.
    void showCode(const RfbFriendCodeMsg& code);
    // No friend can be seated (`why`): only Cancel is left.
    void showUnavailable(const char* why);
    void click(engine::Ref* sender) override;
    void update(float dt) override;
    bool canAdsBeShown() override { return false; }

    std::string getDescription() const override { return "FriendCodePopup"; }

    engine::Label* m_code = nullptr;
    engine::Label* m_status = nullptr;
    engine::MenuItemSprite* m_cancelButton = nullptr;
    engine::MenuItemSprite* m_computerButton = nullptr;
    engine::MenuItemSprite* m_newCodeButton = nullptr;

protected:
    FriendCodePopup() = default;

private:
    void cancel();
    void showSecondsLeft();

    FriendActions* m_actions = nullptr;
    std::function<void()> m_leave;
    // Seconds the code still works; stopped while no code is shown.
    FriendTexts::Countdown m_secondsLeft;
};
