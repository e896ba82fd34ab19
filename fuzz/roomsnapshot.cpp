// Feeds arbitrary bytes to the room snapshot reader, as a damaged or foreign file would: what it
// refuses leaves nothing behind, what it reads encodes back to the same bytes, and a room restored
// from it plays on (a seat asked back with any token, then the computer playing every seat as the
// clock moves) without a crash.
#include "FuzzSetup.h"

#include "server/Lobby.h"
#include "server/RoomSnapshot.h"
#include "server/ServerMetrics.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzSetUpOnce();
    const std::optional<RoomSnapshot> snapshot = RoomSnapshot::decode(data, size);
    if (!snapshot) {
        return 0;
    }
    const std::vector<unsigned char> again = snapshot->encode();
    const std::optional<RoomSnapshot> twice = RoomSnapshot::decode(again.data(), again.size());
    if (!twice || twice->encode() != again) {
        std::abort();
    }
    LobbySettings settings;
    settings.maxWaitTimeForOpponent = 2;
    Lobby lobby(settings, ServerMetrics::instance());
    lobby.restoreRoom(*snapshot);
    lobby.admit(1, true);
    RfbClientIdentityMsg identity;
    lobby.handle(1, identity);
    RfbReclaimSeatMsg reclaim;
    for (const RoomSnapshot::SeatToken& token : snapshot->tokens) {
        reclaim.token[0] = token.hash[0];
    }
    lobby.handle(1, reclaim);
    // As if its first person were back: the computer plays the game the bytes describe.
    if (GameRoom* room = lobby.room(snapshot->roomId)) {
        room->resumeAfterRestore();
    }
    for (int second = 0; second < 5; ++second) {
        Clock::advance(1);
        lobby.checkRooms();
        lobby.takeSends();
    }
    lobby.leave(1);
    lobby.takeSends();
    return 0;
}
