/*
 * Asks for an update every frame and passes it on, server first and manager second; once detach()
 * has cleared the manager, neither of them runs.
 */
#include "app/GameManagerPump.h"

#include "screens/GameManager.h"

GameManagerPump* GameManagerPump::create(GameManager* manager, std::function<void()> serverFrame)
{
    return finishCreate(new GameManagerPump(manager, std::move(serverFrame)));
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
    if (m_manager == nullptr) {
        return;
    }
    if (m_serverFrame) {
        m_serverFrame();
    }
    m_manager->update(dt);
}
