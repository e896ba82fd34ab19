#pragma once

#include "app/MenuEntry.h"
#include "ui/VoLayer.h"

#include <string_view>
#include <vector>

class ScreenNavigator;

namespace engine {
class ControlButton;
class MenuItemImage;
class Sprite;
}  // namespace engine

// The first screen: one button per entry of `mainMenuEntries()`, the rate-us button and the
// computer's level. As long as the stored user name is empty, an entry that needs a name opens the
// name popup instead. The back key asks before it ends the app.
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

    // Touch-up-inside of an entry's button.
    void menuButtonReleased(engine::Ref* sender);
    // The button of the entry with this label, or none.
    engine::ControlButton* entryButton(std::string_view label) const;
    const std::vector<engine::ControlButton*>& entryButtons() const { return m_entryButtons; }
    ScreenNavigator* navigator() const { return m_navigator; }
    // Opens the store page named by the setting "rateUsUrl".
    void rateUsClicked(engine::Ref* sender);
    // Switches the computer to the next level up (Normal, Expert, Master, then Normal again): stored, and used by the app's own server
    // for every computer player it seats from now on.
    void levelButtonReleased(engine::Ref* sender);

    std::string getDescription() const override { return "MainMenuLayer"; }

    engine::Sprite* m_background = nullptr;
    engine::MenuItemImage* m_rateUsButton = nullptr;
    engine::ControlButton* m_levelButton = nullptr;

protected:
    MainMenuLayer() = default;

private:
    // Runs the entry's action, or first asks for a name when it needs one.
    void runEntry(const MenuEntry& entry);

    // The entries and their buttons, index for index.
    std::vector<MenuEntry> m_entries;
    std::vector<engine::ControlButton*> m_entryButtons;
    // Not owned; the app's, which outlives the menu.
    ScreenNavigator* m_navigator = nullptr;
};
