#pragma once

#include "server/RoomSnapshotSink.h"
#include "server/SnapshotStore.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <thread>
#include <unordered_map>
#include <vector>

// Writes the lobby's room snapshots to a store on a thread of its own, so the loop never waits
// for a disk or a network. A room's snapshots reach the store in the order they came; while one
// waits, a newer one of the same room takes its place, so a busy room costs one write a batch.
// A batch the store could not write is tried again a second later, less what newer snapshots
// replaced meanwhile.
class SnapshotWriter : public RoomSnapshotSink {
public:
    explicit SnapshotWriter(SnapshotStore& store);
    // Writes what is still queued (for a few seconds at most) and stops the thread.
    ~SnapshotWriter() override;
    SnapshotWriter(const SnapshotWriter&) = delete;
    SnapshotWriter& operator=(const SnapshotWriter&) = delete;

    void saveRoom(int roomId, std::uint64_t sequence, std::vector<unsigned char> bytes) override;
    void removeRoom(int roomId) override;
    // Waits until everything handed in before the call is in the store, or `limit` passed; true
    // when it all is.
    bool flush(std::chrono::milliseconds limit);

    struct Counts {
        // Snapshots and removals handed in, written, and replaced by a newer one before writing.
        std::uint64_t handedIn = 0;
        std::uint64_t written = 0;
        std::uint64_t replaced = 0;
        std::uint64_t failedBatches = 0;
        std::size_t queued = 0;
    };
    Counts counts() const;

    static constexpr std::chrono::seconds kRetryAfter{1};
    static constexpr std::chrono::seconds kFlushOnStop{5};

private:
    void queue(SnapshotWrite write);
    void run(std::stop_token stop);

    SnapshotStore& m_store;
    mutable std::mutex m_lock;
    std::condition_variable_any m_work;
    std::condition_variable m_idle;
    // What waits, each room once, and where each room's entry is.
    std::vector<SnapshotWrite> m_queued;
    std::unordered_map<int, std::size_t> m_queuedAt;
    // A batch is with the store.
    bool m_writing = false;
    Counts m_counts;
    // Last: the thread starts once everything it reads is made, and stops first.
    std::jthread m_thread;
};
