#pragma once

#include <functional>
#include <string>
#include <vector>

class MainMenuLayer;

// One button of the main menu: its text and what it does. The menu builds one button per entry of
// `mainMenuEntries()`, in order, and lays them out for any number up to `kMaxMenuEntries`.
struct MenuEntry {
    std::string label;
    // Runs on the UI thread when the button is released.
    std::function<void(MainMenuLayer& menu)> action;
    // As long as the stored user name is empty, an entry that needs a name opens the name popup
    // instead, and goes on to its action once the player is named.
    bool needsName = true;
};

constexpr int kMaxMenuEntries = 9;

// The main menu's entries, top to bottom: the one table every menu button comes from.
std::vector<MenuEntry> mainMenuEntries();
