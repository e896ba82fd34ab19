#include "app/MainMenuLayer.h"
#include "app/MenuEntry.h"
#include "app/SettingsPopup.h"
#include "display/UserPreferences.h"
#include "engine/Application.h"
#include "engine/UserDefault.h"
#include "screens/ScreenNavigator.h"
#include "ui/PopupManager.h"

namespace {

// The table against the computer, on the device's own server, or against a person online.
void startTable(MainMenuLayer& menu, bool computer)
{
    UserPreferences::getInstance()->setIsSinglePlayerPreferred(computer);
    if (menu.navigator() != nullptr) {
        menu.navigator()->showGameTable();
    }
}

// A table for a friend, by code: always online, where the friend can reach it.
void startFriendTable(MainMenuLayer& menu, TableSeating seating)
{
    UserPreferences::getInstance()->setIsSinglePlayerPreferred(false);
    if (menu.navigator() != nullptr) {
        menu.navigator()->showFriendTable(seating);
    }
}

// Opens one of the records' screens.
std::function<void(MainMenuLayer&)> records(ScreenNavigator::RecordsScreen screen)
{
    return [screen](MainMenuLayer& menu) {
        if (menu.navigator() != nullptr) {
            menu.navigator()->showRecords(screen);
        }
    };
}

}  // namespace

std::vector<MenuEntry> mainMenuEntries()
{
    std::vector<MenuEntry> entries = {
        {"Play the computer", [](MainMenuLayer& menu) { startTable(menu, true); }},
        {"Play online", [](MainMenuLayer& menu) { startTable(menu, false); }},
        {"Play a friend", [](MainMenuLayer& menu) { startFriendTable(menu, TableSeating::OpenForFriend); }},
        {"Join a friend", [](MainMenuLayer& menu) { startFriendTable(menu, TableSeating::JoinFriend); }},
        {"Statistics", records(ScreenNavigator::RecordsScreen::Statistics), false},
        {"History", records(ScreenNavigator::RecordsScreen::History), false},
        {"Leaderboard", records(ScreenNavigator::RecordsScreen::Leaderboard), false},
        {"Settings", [](MainMenuLayer&) { PopupManager::getInstance()->addPopup(SettingsPopup::create()); }, false},
    };
    // Only where it leads somewhere: the store page named by the setting "rateUsUrl".
    const std::string rateUs = engine::UserDefault::getInstance()->getStringForKey("rateUsUrl");
    if (!rateUs.empty()) {
        entries.push_back({"Rate Us", [rateUs](MainMenuLayer&) { engine::Application::openURL(rateUs); }, false});
    }
    return entries;
}
