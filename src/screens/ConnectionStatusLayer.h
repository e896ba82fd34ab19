#pragma once

#include "net/RFBClientListClass.h"
#include "net/RfbChatMsgClass.h"

#include <functional>
#include <mutex>
#include <string>

// The player list, the chat line and the connection status of the table. For now only their
// hand-over from the network: the reading thread writes under the lock and sets the flags; the UI
// thread reads and clears them on the next frame under the same lock.
class ConnectionStatusLayer {
public:
    // Everything the reading thread writes.
    struct Received {
        // A client list arrived or the connection was lost.
        bool listChanged = false;
        // A chat line arrived and is not yet shown.
        bool chatArrived = false;
        // Set once the connection is lost; never cleared.
        bool connectionLost = false;
        RFBClientListClass previousList;
        RFBClientListClass latestList;
        int chatWord1 = 0;
        int chatWord2 = 0;
        std::string chatText;
    };

    // Reading thread: the latest list becomes the previous one, `list` the latest.
    void ClientListFromServer(RFBClientListClass& list);
    // Reading thread: keeps the line; one that arrives before the last was shown replaces it.
    void chatFromServer(const RfbChatMsgClass& line);
    // Reading thread (or whichever noticed the loss): marks the connection lost.
    void serverSocketTimeout();
    // UI thread: when the list changed or a line arrived since the last call, runs `apply` on what
    // was received under the lock and clears those two flags. Returns whether it ran.
    bool applyUpdates(const std::function<void(const Received&)>& apply);

private:
    std::mutex m_lock;
    Received m_received;
};
