#pragma once

#include "ui/VoLayer.h"

class ScreenNavigator;

namespace engine {
class ControlButton;
class MenuItemImage;
class Sprite;
}  // namespace engine

// The first screen: "Play", "Change Name", "Change ProfilePic", the rate-us button and the
// computer's level. As long as the stored user name is empty, every menu button opens the name
// popup instead. The back key ends the app.
class MainMenuLayer : public VoLayer {
public:
    // None when a part of the menu cannot be made. "Play" asks `navigator` for the game table.
    static MainMenuLayer* create(ScreenNavigator* navigator);

    bool init() override;
    // Asks for ads, then plays the entrance.
    void onEnter() override;
    // Places everything again for the window's shape.
    void relayout();
    void onKeyReleased(int keyCode, engine::Event* event) override;

    // Touch-up-inside of the three menu buttons.
    void menuButtonReleased(engine::Ref* sender);
    // Opens the store page named by the setting "rateUsUrl".
    void rateUsClicked(engine::Ref* sender);
    // Switches the computer to the next level up (Normal, Expert, Master, then Normal again): stored, and used by the app's own server
    // for every computer player it seats from now on.
    void levelButtonReleased(engine::Ref* sender);

    std::string getDescription() const override { return "MainMenuLayer"; }

    engine::Sprite* m_background = nullptr;
    engine::ControlButton* m_playButton = nullptr;
    engine::ControlButton* m_changeNameButton = nullptr;
    engine::ControlButton* m_changePicButton = nullptr;
    engine::MenuItemImage* m_rateUsButton = nullptr;
    engine::ControlButton* m_levelButton = nullptr;
    engine::Node* m_column = nullptr;

protected:
    MainMenuLayer() = default;

private:
    // Not owned; the app's, which outlives the menu.
    ScreenNavigator* m_navigator = nullptr;
};
