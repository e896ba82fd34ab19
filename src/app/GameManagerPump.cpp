#include "app/GameManagerPump.h"

#include "screens/GameManager.h"

GameManagerPump* GameManagerPump::create(GameManager* manager)
{
    return finishCreate(new GameManagerPump(manager));
}

bool GameManagerPump::init()
{
    if (!engine::Node::init()) {
        return false;
    }
    scheduleUpdate();
    return true;
}

void GameManagerPump::update(float dt)
{
    if (m_manager != nullptr) {
        m_manager->update(dt);
    }
}
