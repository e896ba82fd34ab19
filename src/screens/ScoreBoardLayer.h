#pragma once

#include "model/CribbageGameState.h"
#include "model/RFBGameStateClass.h"
#include "net/RFBClientListClass.h"

#include <functional>
#include <mutex>

// The score board. For now only its hand-over from the network: the reading thread copies each
// new game state and client list in under the lock and sets the new-data flag; the UI thread takes
// both on the next frame under the same lock, holding it for its whole update.
class ScoreBoardLayer {
public:
    // Reading thread: copies the state through its encoding and sets the new-data flag.
    void gameStateFromServer(const RFBGameStateClass& state);
    // Reading thread: the list becomes the client list copy; sets the new-data flag.
    void ClientListFromServer(RFBClientListClass& list);
    // UI thread: when a state or a list arrived since the last call, runs `apply` on both copies
    // under the lock and clears the flag. Returns whether it ran.
    bool applyNewData(const std::function<void(const CribbageGameState&, const RFBClientListClass&)>& apply);

private:
    std::mutex m_lock;
    bool m_newData = false;
    CribbageGameState m_state;
    RFBClientListClass m_clientList;
};
