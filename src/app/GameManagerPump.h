#pragma once

#include "engine/Node.h"

#include <functional>

class GameManager;

// An invisible node of the table scene whose per-frame update runs the game manager's: the engine's
// scheduler polls the connection once a frame, on the UI thread. A server that runs on the UI
// thread too (the app's portless one) gets its pass first.
class GameManagerPump : public engine::Node {
public:
    // `manager` is not owned; detach() before it goes. `serverFrame` may be empty.
    static GameManagerPump* create(GameManager* manager, std::function<void()> serverFrame = {});
    void detach() { m_manager = nullptr; }
    void update(float dt) override;
    std::string getDescription() const override { return "GameManagerPump"; }

private:
    GameManagerPump(GameManager* manager, std::function<void()> serverFrame)
        : m_manager(manager), m_serverFrame(std::move(serverFrame))
    {
    }
    bool init() override;

    GameManager* m_manager;
    std::function<void()> m_serverFrame;
};
