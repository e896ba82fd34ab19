#pragma once

#include "screens/FriendTexts.h"
#include "ui/Popup.h"

#include <functional>
#include <string>

class FriendActions;

namespace engine {
class MenuItemSprite;
}  // namespace engine

// After a game between two people: "Another game?" with the match score, the seconds left to ask
// and whether the other has asked. "Play again" asks the server for another game, "Leave" (or the
// close button) says no and goes back to the menu.
class RematchPopup : public Popup {
public:
    // What the popup shows of the match.
    struct Standing {
        // "Ann 1 – 0 Bob".
        std::string score;
        std::string otherName;
        int secondsLeft = 0;
        bool iAsked = false;
        bool otherAsked = false;
        // No other game: the table closed.
        bool ended = false;
    };

    // `leave` takes the player back to the menu.
    static RematchPopup* create(FriendActions* actions, std::function<void()> leave);

    bool init() override;
    void showStanding(const Standing& standing);
    void click(engine::Ref* sender) override;
    void update(float dt) override;
    // Counts down again each time it is put on screen.
    void onEnter() override;
    bool canAdsBeShown() override { return false; }

    std::string getDescription() const override { return "RematchPopup"; }

    engine::Label* m_score = nullptr;
    engine::Label* m_countdown = nullptr;
    engine::Label* m_status = nullptr;
    engine::MenuItemSprite* m_againButton = nullptr;
    engine::MenuItemSprite* m_leaveButton = nullptr;

protected:
    RematchPopup() = default;

private:
    void leave();
    void showSecondsLeft();

    FriendActions* m_actions = nullptr;
    std::function<void()> m_leave;
    Standing m_standing;
    // Stopped once the table closed.
    FriendTexts::Countdown m_secondsLeft;
};
