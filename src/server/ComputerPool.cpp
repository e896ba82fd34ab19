/*
 * Works out computer moves on worker threads: think() only queues, wakeWorkers() wakes sleepers,
 * and each worker takes one request at a time and runs the search and the callback with the lock
 * released.
 */
#include "server/ComputerPool.h"

#include <algorithm>

ComputerPool::ComputerPool(int workers, std::function<void(ComputerDecision)> done) : m_done(std::move(done))
{
    for (int i = 0; i < std::max(workers, 1); ++i) {
        m_workers.emplace_back([this] { work(); });
    }
}

ComputerPool::~ComputerPool()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers) {
        worker.join();
    }
}

int ComputerPool::defaultWorkers()
{
    // The standard lets this count be 0 when it is unknown; the clamp still gives one worker.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores / 2, 1, 4);
}

void ComputerPool::think(ComputerRequest request)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_queue.push_back(std::move(request));
        ++m_unwoken;
    }
}

void ComputerPool::wakeWorkers()
{
    int wakes = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // With one idle worker and five new requests one is woken, and it takes further requests
        // before it sleeps again.
        wakes = std::min(m_idle, m_unwoken);
        m_unwoken = 0;
    }
    for (int i = 0; i < wakes; ++i) {
        m_wake.notify_one();
    }
}

void ComputerPool::work()
{
    while (true) {
        ComputerRequest request;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            ++m_idle;
            while (!m_stopping && m_queue.empty()) {
                m_wake.wait_for(hold, kLook);
            }
            --m_idle;
            if (m_stopping) {
                return;
            }
            request = std::move(m_queue.front());
            m_queue.pop_front();
        }
        m_done(ComputerDecision::of(request));
    }
}
