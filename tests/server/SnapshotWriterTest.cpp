#include "server/SnapshotWriter.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>

namespace {

// A store that records every batch, can be held shut (a slow disk) and can fail (a full one).
class RecordingStore : public SnapshotStore {
public:
    Result save(int, std::uint64_t, const std::vector<unsigned char>&) override { return Result::Done; }
    Result remove(int) override { return Result::Done; }
    Result write(const std::vector<SnapshotWrite>& writes) override
    {
        std::unique_lock<std::mutex> hold(m_lock);
        ++m_entered;
        m_changed.notify_all();
        m_changed.wait(hold, [this] { return m_open; });
        if (m_failing) {
            return Result::Failed;
        }
        m_batches.push_back(writes);
        return Result::Done;
    }
    Result loadAll(std::vector<SnapshotWrite>& rooms) override
    {
        rooms.clear();
        return Result::Done;
    }
    std::string name() const override { return "recording"; }

    void setOpen(bool open)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_open = open;
        m_changed.notify_all();
    }
    void setFailing(bool failing)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_failing = failing;
    }
    // Waits until the writer has called write() `n` times in all.
    void awaitEntered(int n)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [&] { return m_entered >= n; });
    }
    std::vector<std::vector<SnapshotWrite>> batches()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_batches;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = true;
    bool m_failing = false;
    int m_entered = 0;
    std::vector<std::vector<SnapshotWrite>> m_batches;
};

std::vector<unsigned char> bytesOf(std::uint64_t n)
{
    return {static_cast<unsigned char>(n), 1};
}

// While the store is busy with one batch, a room's newer snapshots replace its older ones in the
// queue; each room's snapshots still reach the store in the order they came, a removal included.
TEST(SnapshotWriter, EachRoomsSnapshotsReachTheStoreInOrderNewestWinning)
{
    RecordingStore store;
    SnapshotWriter writer(store);
    store.setOpen(false);
    writer.saveRoom(1, 1, bytesOf(1));
    store.awaitEntered(1);
    // Behind the batch in the store: three of room 1, room 2 saved then removed, room 3 once.
    writer.saveRoom(1, 2, bytesOf(2));
    writer.saveRoom(2, 1, bytesOf(1));
    writer.saveRoom(1, 3, bytesOf(3));
    writer.removeRoom(2);
    writer.saveRoom(3, 1, bytesOf(1));
    writer.saveRoom(1, 4, bytesOf(4));
    store.setOpen(true);
    ASSERT_TRUE(writer.flush(std::chrono::seconds(10)));

    std::map<int, std::vector<SnapshotWrite>> byRoom;
    for (const std::vector<SnapshotWrite>& batch : store.batches()) {
        for (const SnapshotWrite& w : batch) {
            byRoom[w.roomId].push_back(w);
        }
    }
    ASSERT_EQ(byRoom[1].size(), 2u);
    EXPECT_EQ(byRoom[1][0].sequence, 1u);
    EXPECT_EQ(byRoom[1][1].sequence, 4u);
    EXPECT_EQ(byRoom[1][1].bytes, bytesOf(4));
    ASSERT_EQ(byRoom[2].size(), 1u);
    EXPECT_TRUE(byRoom[2][0].removal());
    ASSERT_EQ(byRoom[3].size(), 1u);
    const SnapshotWriter::Counts counts = writer.counts();
    EXPECT_EQ(counts.handedIn, 7u);
    EXPECT_EQ(counts.replaced, 3u);
    EXPECT_EQ(counts.written, 4u);
    EXPECT_EQ(counts.queued, 0u);
}

// A batch the store refused is written once the store takes it, unless a newer snapshot of the
// same room came meanwhile; a flush reports that it could not finish in time.
TEST(SnapshotWriter, ABatchTheStoreRefusedIsTriedAgain)
{
    RecordingStore store;
    SnapshotWriter writer(store);
    store.setFailing(true);
    writer.saveRoom(1, 1, bytesOf(1));
    writer.saveRoom(2, 1, bytesOf(1));
    store.awaitEntered(1);
    writer.saveRoom(2, 2, bytesOf(2));
    EXPECT_FALSE(writer.flush(std::chrono::milliseconds(100)));
    store.setFailing(false);
    ASSERT_TRUE(writer.flush(std::chrono::seconds(10)));
    std::map<int, std::vector<std::uint64_t>> written;
    for (const std::vector<SnapshotWrite>& batch : store.batches()) {
        for (const SnapshotWrite& w : batch) {
            written[w.roomId].push_back(w.sequence);
        }
    }
    EXPECT_EQ(written[1], std::vector<std::uint64_t>{1});
    EXPECT_EQ(written[2], std::vector<std::uint64_t>{2});
    EXPECT_GE(writer.counts().failedBatches, 1u);
}

// What is queued when the writer goes is written first.
TEST(SnapshotWriter, WritesWhatIsQueuedBeforeItStops)
{
    RecordingStore store;
    {
        SnapshotWriter writer(store);
        for (int room = 1; room <= 50; ++room) {
            writer.saveRoom(room, 1, bytesOf(1));
        }
    }
    std::size_t written = 0;
    for (const std::vector<SnapshotWrite>& batch : store.batches()) {
        written += batch.size();
    }
    EXPECT_EQ(written, 50u);
}

} // namespace
