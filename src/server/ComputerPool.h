#pragma once

#include "server/ComputerThinking.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A few worker threads that work out the computer players' decisions, so no room check and no
// answer to a person waits for a search. Each decision is handed to `done` on the worker's
// thread; the server posts it to its loop, which checks it and plays it.
class ComputerPool : public ComputerThinker {
public:
    ComputerPool(int workers, std::function<void(ComputerDecision)> done);
    // Lets the workers finish the decision in hand and joins them; what is still queued is dropped.
    ~ComputerPool() override;
    ComputerPool(const ComputerPool&) = delete;
    ComputerPool& operator=(const ComputerPool&) = delete;

    // Queues the request; a worker takes it at the next wakeWorkers, or within kLook at the latest.
    void think(ComputerRequest request) override;
    // Wakes as many idle workers as there are requests queued since the last call: the loop
    // calls it once after a pass, so a pass that asks for many decisions costs one wake-up
    // per worker rather than one per decision.
    void wakeWorkers();

    // How often an idle worker looks at the queue unwoken.
    static constexpr std::chrono::milliseconds kLook{50};

    // Workers for a machine: half its cores, at least one and at most four.
    static int defaultWorkers();

private:
    void work();

    std::function<void(ComputerDecision)> m_done;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<ComputerRequest> m_queue;
    bool m_stopping = false;
    // Workers waiting for work, and requests queued since the last wake-up.
    int m_idle = 0;
    int m_unwoken = 0;
    std::vector<std::thread> m_workers;
};
