/*
 * Turns the key file in a folder into a function that answers a server's challenge with the public
 * key and a signature; an empty function means no proof can be given.
 */
#include "app/PlayerIdentity.h"

#include "engine/Log.h"

#ifndef __EMSCRIPTEN__
#include "records/PlayerKey.h"
#endif

ServerConnection::KeyProver PlayerIdentity::prover(const std::string& folder)
{
#ifdef __EMSCRIPTEN__
    (void)folder;
    return {};
#else
    const std::string path = folder + kKeyFile;
    const std::optional<PlayerKey> key = PlayerKey::loadOrCreate(path);
    if (!key) {
        engine::log("the player key in %s can be neither read nor made: playing unrecorded", path.c_str());
        return {};
    }
    // The lambda keeps its own copy of the key, because the local one ends with this call.
    return [key = *key](const RfbKeyChallengeBytes& challenge) {
        return RfbKeyProofMsg{key.publicKey(), key.sign(challenge)};
    };
#endif
}
