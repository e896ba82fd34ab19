/*
 * Joins two stream ends through one shared block that holds a byte queue and a wake callback for
 * each end, a closed flag and the lock over them all. A write appends to the other end's queue and
 * then wakes that end, which reads from its own queue. Closing or destroying either end stops
 * writes both ways, but queued bytes stay readable.
 */
#include "net/MemoryPipe.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace {

struct Shared {
    std::mutex lock;
    // Bytes on their way to end 0 and to end 1.
    std::deque<char> toEnd[2];
    // Indexed by the end to be woken, like toEnd: wake[1] tells end 1 that toEnd[1] has grown.
    std::function<void()> wake[2];
    bool closed = false;
};

class PipeEnd : public ByteStream {
public:
    PipeEnd(std::shared_ptr<Shared> shared, int side) : m_shared(std::move(shared)), m_side(side) {}
    ~PipeEnd() override { close(); }

    IoResult read(char* out, std::size_t capacity, std::size_t& got) override
    {
        std::lock_guard<std::mutex> hold(m_shared->lock);
        std::deque<char>& in = m_shared->toEnd[m_side];
        got = std::min(capacity, in.size());
        std::copy_n(in.begin(), got, out);
        in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(got));
        if (got > 0) {
            return IoResult::Done;
        }
        // The closed flag counts only once the queue is empty, so bytes sent before the close are
        // still delivered.
        return m_shared->closed ? IoResult::Disconnected : IoResult::NotReady;
    }

    IoResult write(const char* bytes, std::size_t length) override
    {
        std::function<void()> wake;
        {
            std::lock_guard<std::mutex> hold(m_shared->lock);
            if (m_shared->closed) {
                return IoResult::Disconnected;
            }
            m_shared->toEnd[1 - m_side].insert(m_shared->toEnd[1 - m_side].end(), bytes, bytes + length);
            // Copied under the lock because setWake may replace it from another thread; a copy
            // already taken can still run after that.
            wake = m_shared->wake[1 - m_side];
        }
        // Called outside the lock: a wake may post to a loop that then reads at once.
        if (wake && length > 0) {
            wake();
        }
        return IoResult::Done;
    }

    void close() override
    {
        std::function<void()> wake;
        {
            std::lock_guard<std::mutex> hold(m_shared->lock);
            if (m_shared->closed) {
                return;
            }
            m_shared->closed = true;
            // Only the other end is woken; the end that closes gets no call of its own.
            wake = m_shared->wake[1 - m_side];
        }
        if (wake) {
            wake();
        }
    }

    void setWake(std::function<void()> wake) override
    {
        std::lock_guard<std::mutex> hold(m_shared->lock);
        m_shared->wake[m_side] = std::move(wake);
    }

private:
    // Both ends share ownership, so the queues outlive whichever end goes first.
    std::shared_ptr<Shared> m_shared;
    int m_side;
};

}  // namespace

std::pair<std::shared_ptr<ByteStream>, std::shared_ptr<ByteStream>> MemoryPipe::make()
{
    auto shared = std::make_shared<Shared>();
    return {std::make_shared<PipeEnd>(shared, 0), std::make_shared<PipeEnd>(shared, 1)};
}
