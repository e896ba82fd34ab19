#include "app/AdsHelper.h"
#include "app/EditUserNamePopup.h"
#include "app/MainMenuLayer.h"
#include "app/MenuEntry.h"
#include "app/SelectProfilePicPopup.h"
#include "display/UserPreferences.h"
#include "screens/ScreenNavigator.h"
#include "ui/PopupManager.h"

std::vector<MenuEntry> mainMenuEntries()
{
    return {
        {"Play",
         [](MainMenuLayer& menu) {
             UserPreferences::getInstance()->setIsSinglePlayerPreferred(false);
             if (menu.navigator() != nullptr) {
                 menu.navigator()->showGameTable();
             }
         }},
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
