/*
 * Passes bytes between threads in order through one deque guarded by one mutex. Producers append
 * and then wake the sleepers. waitForBytes() only reports that enough is held and removes nothing,
 * so another consumer may take those bytes once its lock is released; dequeueIfAtLeast() tests and
 * takes under a single lock.
 */
#include "net/Queue.h"

#include <algorithm>

void Queue::enqueue(const unsigned char* data, int length)
{
    if (data == nullptr || length <= 0) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bytes.insert(m_bytes.end(), data, data + length);
    }
    m_changed.notify_all();
}

bool Queue::enqueueIfAtMost(const unsigned char* data, int length, int limit)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The limit is held against the bytes already queued, not the new ones: with limit 100 and
        // 100 bytes held, a piece of 50 still goes in and leaves 150.
        if (m_bytes.size() > static_cast<std::size_t>(limit)) {
            return false;
        }
        if (data != nullptr && length > 0) {
            m_bytes.insert(m_bytes.end(), data, data + length);
        }
    }
    m_changed.notify_all();
    return true;
}

int Queue::dequeue(unsigned char* out, int length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (length <= 0) {
        return 0;
    }
    auto n = std::min(static_cast<std::size_t>(length), m_bytes.size());
    auto end = m_bytes.begin() + static_cast<std::ptrdiff_t>(n);
    std::copy(m_bytes.begin(), end, out);
    m_bytes.erase(m_bytes.begin(), end);
    return static_cast<int>(n);
}

bool Queue::dequeueIfAtLeast(unsigned char* out, int length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (length <= 0) {
        return true;
    }
    if (m_bytes.size() < static_cast<std::size_t>(length)) {
        return false;
    }
    auto end = m_bytes.begin() + length;
    std::copy(m_bytes.begin(), end, out);
    m_bytes.erase(m_bytes.begin(), end);
    return true;
}

int Queue::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_bytes.size());
}

void Queue::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bytes.clear();
}

bool Queue::waitForBytes(int count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    auto enough = [&] { return m_bytes.size() >= static_cast<std::size_t>(std::max(count, 0)); };
    m_changed.wait_for(lock, timeout, [&] { return m_interrupted || enough(); });
    // Tested again under the same lock, so a wait that was interrupted or timed out still returns
    // true when the bytes are there.
    return enough();
}

void Queue::interrupt()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_interrupted = true;
    }
    m_changed.notify_all();
}
