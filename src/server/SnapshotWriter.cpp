/*
 * Callers put writes in m_queued, and one thread takes the whole queue, writes it with the lock
 * released and puts a failed batch back. m_queuedAt holds each waiting room's index in m_queued,
 * so the two must change together under m_lock. An empty queue with m_writing false is the idle
 * state that flush waits for.
 */
#include "server/SnapshotWriter.h"

#include <utility>

SnapshotWriter::SnapshotWriter(SnapshotStore& store)
    : m_store(store), m_thread([this](std::stop_token stop) { run(stop); })
{
}

SnapshotWriter::~SnapshotWriter()
{
    // The flush comes before the stop because run gives up after a failed batch once a stop is
    // asked for. The join still waits for a store call in progress, however long it takes.
    flush(kFlushOnStop);
    m_thread.request_stop();
    m_thread.join();
}

void SnapshotWriter::saveRoom(int roomId, std::uint64_t sequence, std::vector<unsigned char> bytes)
{
    queue({roomId, sequence, std::move(bytes)});
}

void SnapshotWriter::removeRoom(int roomId)
{
    queue({roomId, 0, {}});
}

void SnapshotWriter::queue(SnapshotWrite write)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_counts.handedIn;
        // Rooms 7, 9 and 7 again: 7 gets index 0, 9 gets index 1, and the second 7 overwrites
        // index 0, so two entries wait and replaced is 1.
        auto [at, fresh] = m_queuedAt.try_emplace(write.roomId, m_queued.size());
        if (fresh) {
            m_queued.push_back(std::move(write));
        } else {
            m_queued[at->second] = std::move(write);
            ++m_counts.replaced;
        }
    }
    m_work.notify_one();
}

bool SnapshotWriter::flush(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> hold(m_lock);
    return m_idle.wait_for(hold, limit, [this] { return m_queued.empty() && !m_writing; });
}

SnapshotWriter::Counts SnapshotWriter::counts() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    Counts counts = m_counts;
    counts.queued = m_queued.size();
    return counts;
}

void SnapshotWriter::run(std::stop_token stop)
{
    std::unique_lock<std::mutex> hold(m_lock);
    while (true) {
        // A stop also ends this wait, but entries still queued then are written before the thread
        // returns.
        m_work.wait(hold, stop, [this] { return !m_queued.empty(); });
        if (m_queued.empty()) {
            // Stopped with nothing left.
            return;
        }
        std::vector<SnapshotWrite> batch = std::exchange(m_queued, {});
        m_queuedAt.clear();
        // Set before the lock is released, or flush would take the emptied queue for a finished
        // one.
        m_writing = true;
        hold.unlock();
        const bool written = m_store.write(batch) == SnapshotStore::Result::Done;
        hold.lock();
        m_writing = false;
        if (written) {
            m_counts.written += batch.size();
        } else {
            ++m_counts.failedBatches;
            // Back in the queue, ahead of what came since, unless something newer replaced it.
            std::vector<SnapshotWrite> again;
            for (SnapshotWrite& write : batch) {
                if (m_queuedAt.count(write.roomId) == 0) {
                    again.push_back(std::move(write));
                }
            }
            for (SnapshotWrite& write : m_queued) {
                again.push_back(std::move(write));
            }
            m_queued = std::move(again);
            m_queuedAt.clear();
            for (std::size_t i = 0; i < m_queued.size(); ++i) {
                m_queuedAt[m_queued[i].roomId] = i;
            }
        }
        if (m_queued.empty()) {
            m_idle.notify_all();
        }
        if (!written) {
            // A store that fails now will likely fail again at once; a stop ends the wait.
            m_work.wait_for(hold, stop, kRetryAfter, [] { return false; });
            if (stop.stop_requested()) {
                return;
            }
        }
    }
}
