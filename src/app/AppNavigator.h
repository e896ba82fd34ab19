#pragma once

#include "screens/ScreenNavigator.h"

// The navigator the app hands its screens: each request switches the screen through the scene
// manager, made on first use. It holds nothing, so every one of them acts alike.
class AppNavigator : public ScreenNavigator {
public:
    void showMainMenu() override;
    void showGameTable() override;
    void showFriendTable(TableSeating seating) override;
    void showRecords(RecordsScreen screen) override;
};
