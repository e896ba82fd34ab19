#pragma once

#include <cstddef>
#include <functional>
#include <pthread.h>

// A joinable thread with a chosen stack size (std::thread cannot set one). The server core's
// accept and read loops run on these so that stopping the core can wait for them; the object
// joins its thread when it is destroyed.
class ServerThread {
public:
    ServerThread() = default;
    ~ServerThread();
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    // A stack size of 0 keeps the default attributes. False when the thread could not be created.
    bool start(std::size_t stackSize, std::function<void()> body);
    // Waits for the thread to end; does nothing when none runs.
    void join();

private:
    static void* run(void* self);

    pthread_t m_thread{};
    bool m_started = false;
    std::function<void()> m_body;
};
