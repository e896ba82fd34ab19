#pragma once

#include "net/RfbMessage.h"

#include <string>

// What the friend's-table popups ask of the server, through the game manager; UI thread. Each is
// false, and sends nothing, without a connection on the negotiated extension.
class FriendActions {
public:
    virtual ~FriendActions() = default;
    virtual bool sendFriendTable(RfbFriendTableAction action) = 0;
    virtual bool sendJoinByCode(const std::string& code) = 0;
    // Another game (against the computer, at once), or none.
    virtual bool sendRematch(bool again) = 0;
};
