/*
 * Passes a screen's requests on to the scene manager: a plain screen becomes one scene id for
 * changeScene, while the friend table goes through openTable, which takes the seating along.
 */
#include "app/AppNavigator.h"

#include "app/SceneManager.h"

void AppNavigator::showMainMenu()
{
    SceneManager::getInst()->changeScene(SCENE_MAIN_MENU);
}

void AppNavigator::showRecords(RecordsScreen screen)
{
    // A value outside these three changes nothing.
    switch (screen) {
    case RecordsScreen::Statistics:
        SceneManager::getInst()->changeScene(SCENE_STATISTICS);
        break;
    case RecordsScreen::History:
        SceneManager::getInst()->changeScene(SCENE_HISTORY);
        break;
    case RecordsScreen::Leaderboard:
        SceneManager::getInst()->changeScene(SCENE_LEADERBOARD);
        break;
    }
}

void AppNavigator::showGameTable()
{
    SceneManager::getInst()->changeScene(SCENE_GAME_TABLE);
}

void AppNavigator::showFriendTable(TableSeating seating)
{
    SceneManager::getInst()->openTable(seating);
}
