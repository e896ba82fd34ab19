#pragma once

#include "model/Bot.h"
#include "model/CribbageGameState.h"

#include <memory>
#include <vector>

// A room's question to the computer: what its computer players would do in this game. The game
// is a copy of the room's, so the answer can be worked out on any thread.
struct ComputerRequest {
    int roomId = 0;
    std::vector<Bot> bots;
    std::shared_ptr<const CribbageGameState> game;
};

// The answer: the game after the first of the computer players that had a move made it.
struct ComputerDecision {
    int roomId = 0;
    bool moved = false;
    // The game the decision was worked out from, and the game after it.
    std::shared_ptr<const CribbageGameState> before;
    std::shared_ptr<CribbageGameState> after;

    // Works the decision out: the searches of the expert player, on the copy.
    static ComputerDecision of(const ComputerRequest& request);
};

// Where a room sends its requests when the computer thinks off the loop. The answer comes back
// through Lobby::applyDecision on the thread that drives the lobby.
class ComputerThinker {
public:
    virtual ~ComputerThinker() = default;
    virtual void think(ComputerRequest request) = 0;
};
