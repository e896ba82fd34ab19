#include "app/AdsHelper.h"
#include "app/EditUserNamePopup.h"
#include "app/MainMenuLayer.h"
#include "app/MenuEntry.h"
#include "app/SelectProfilePicPopup.h"
#include "display/UserPreferences.h"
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

}  // namespace

std::vector<MenuEntry> mainMenuEntries()
{
    return {
        {"Play the computer", [](MainMenuLayer& menu) { startTable(menu, true); }},
        {"Play online", [](MainMenuLayer& menu) { startTable(menu, false); }},
        {"Play a friend", [](MainMenuLayer& menu) { startFriendTable(menu, TableSeating::OpenForFriend); }},
        {"Join a friend", [](MainMenuLayer& menu) { startFriendTable(menu, TableSeating::JoinFriend); }},
        {"Change Name",
         [](MainMenuLayer&) {
             PopupManager::getInstance()->addPopup(EditUserNamePopup::create());
             AdsHelper::Ins()->checkAndShowAds();
         },
         false},
        {"Change ProfilePic",
         [](MainMenuLayer&) { PopupManager::getInstance()->addPopup(SelectProfilePicPopup::create()); }},
    };
}
