#pragma once

#include "server/SnapshotStore.h"

#include <cstddef>
#include <vector>

class Lobby;

// What a start made of the rooms its store held.
struct RoomRestoreCount {
    std::size_t stored = 0;
    std::size_t restored = 0;
    // Bytes that are no snapshot this build reads: skipped, each with a line at level 1.
    std::size_t unreadable = 0;
};

// Restores every room a store held into a lobby that has no room yet, and logs what came of them.
// No snapshot, however broken, ends the server: an unreadable one is skipped and left in the store
// for the operator, and no new room takes its id.
RoomRestoreCount restoreRooms(Lobby& lobby, const std::vector<SnapshotWrite>& stored);
