#pragma once

#include "screens/TableSeating.h"

// How a screen asks for another screen. The screens never switch scenes themselves: the app, which
// holds the scenes, hands its navigator to each screen it makes.
class ScreenNavigator {
public:
    // The screens of the player's own records.
    enum class RecordsScreen { Statistics, History, Leaderboard };

    virtual ~ScreenNavigator() = default;
    // Leaves whatever is shown (a table closes its connection first) for the main menu.
    virtual void showMainMenu() = 0;
    // Leaves whatever is shown for a new game table.
    virtual void showGameTable() = 0;
    // Leaves whatever is shown for a new game table that seats the player as `seating` says.
    virtual void showFriendTable(TableSeating seating) = 0;
    // Leaves whatever is shown for one of the records' screens.
    virtual void showRecords(RecordsScreen screen) = 0;
};
