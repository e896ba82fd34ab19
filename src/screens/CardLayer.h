#pragma once

#include "model/CribbageGameState.h"
#include "model/RFBGameStateClass.h"

#include <functional>
#include <mutex>

// The card table. For now only its hand-over from the network: the reading thread copies each new
// game state in under the state lock and sets the new-state flag; the UI thread takes it on the
// next frame under the same lock.
class CardLayer {
public:
    // Reading thread: copies the state through its encoding and sets the new-state flag.
    void gameStateFromServer(const RFBGameStateClass& state);
    // UI thread: when a state arrived since the last call, runs `apply` on the copy under the
    // state lock and clears the flag. Returns whether it ran.
    bool applyNewState(const std::function<void(CribbageGameState&)>& apply);

private:
    std::mutex m_stateLock;
    CribbageGameState m_state;
    bool m_newState = false;
};
