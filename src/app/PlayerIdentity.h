#pragma once

#include "net/ServerConnection.h"

#include <string>

// Who the player is to a server that keeps records: a key made on the app's first start and kept
// in its data folder, readable by the user alone (records/PlayerKey.h).
class PlayerIdentity {
public:
    static constexpr const char* kKeyFile = "player.key";

    // The prover of the key kept in `folder` (made there when there is none). None when the key
    // can be neither read nor made, and in the browser: the player then plays unrecorded.
    static ServerConnection::KeyProver prover(const std::string& folder);
};
