#pragma once

#include <cstdint>
#include <vector>

// Where the lobby hands the snapshots of its rooms. The lobby calls it on its own thread and must
// never wait there, so whatever stores them takes the bytes and writes them elsewhere.
class RoomSnapshotSink {
public:
    virtual ~RoomSnapshotSink() = default;
    // The room's latest snapshot; each of a room's has a greater sequence than the one before.
    virtual void saveRoom(int roomId, std::uint64_t sequence, std::vector<unsigned char> bytes) = 0;
    // The room is gone, or has nobody in it whose game is worth keeping.
    virtual void removeRoom(int roomId) = 0;
};
