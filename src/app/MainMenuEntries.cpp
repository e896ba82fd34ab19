/*
 * Supplies the main menu's buttons, each a label with the action it runs, in the order
 * MainMenuLayer builds them.
 */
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
    // The navigator is not told which kind of table was chosen, so the preference has to be stored
    // before it opens one.
    UserPreferences::getInstance()->setIsSinglePlayerPreferred(computer);
    if (menu.navigator() != nullptr) {
        menu.navigator()->showGameTable();
    }
}

}  // namespace

// The order matters: the menu animates its first two buttons, here the two that open a table.
std::vector<MenuEntry> mainMenuEntries()
{
    return {
        {"Play the computer", [](MainMenuLayer& menu) { startTable(menu, true); }},
        {"Play online", [](MainMenuLayer& menu) { startTable(menu, false); }},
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
