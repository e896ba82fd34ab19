#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One room's snapshot bytes as a store keeps them, or (with no bytes) the room's removal.
struct SnapshotWrite {
    int roomId = 0;
    std::uint64_t sequence = 0;
    std::vector<unsigned char> bytes;
    bool removal() const { return bytes.empty(); }
};

// Where room snapshots live while the server runs and after it stops. Only the snapshot writer's
// thread calls a store, one call at a time; the loop never does. Every call says whether it was
// done; a store that failed logs why itself.
class SnapshotStore {
public:
    enum class Result { Done, Failed };

    virtual ~SnapshotStore() = default;
    // Keeps the bytes as the room's snapshot in place of any before.
    virtual Result save(int roomId, std::uint64_t sequence, const std::vector<unsigned char>& bytes) = 0;
    virtual Result remove(int roomId) = 0;
    // Saves and removals in the order given; a store that can makes them one transaction.
    virtual Result write(const std::vector<SnapshotWrite>& writes)
    {
        for (const SnapshotWrite& w : writes) {
            if ((w.removal() ? remove(w.roomId) : save(w.roomId, w.sequence, w.bytes)) != Result::Done) {
                return Result::Failed;
            }
        }
        return Result::Done;
    }
    // Every room's latest snapshot, in room id order; Failed leaves `rooms` empty.
    virtual Result loadAll(std::vector<SnapshotWrite>& rooms) = 0;
    // What the log and the status call this store.
    virtual std::string name() const = 0;
};
