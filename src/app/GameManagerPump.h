#pragma once

#include "engine/Node.h"

class GameManager;

// An invisible node of the table scene whose per-frame update runs the game manager's: the engine's
// scheduler polls the connection once a frame, on the UI thread, before the layers' own updates.
class GameManagerPump : public engine::Node {
public:
    // `manager` is not owned; detach() before it goes.
    static GameManagerPump* create(GameManager* manager);
    void detach() { m_manager = nullptr; }
    void update(float dt) override;
    std::string getDescription() const override { return "GameManagerPump"; }

private:
    explicit GameManagerPump(GameManager* manager) : m_manager(manager) {}
    bool init() override;

    GameManager* m_manager;
};
