#include "app/AppNavigator.h"

#include "app/SceneManager.h"

void AppNavigator::showMainMenu()
{
    SceneManager::getInst()->changeScene(SCENE_MAIN_MENU);
}

void AppNavigator::showGameTable()
{
    SceneManager::getInst()->changeScene(SCENE_GAME_TABLE);
}

void AppNavigator::showFriendTable(TableSeating seating)
{
    SceneManager::getInst()->openTable(seating);
}
