/*
 * Wraps a pthread whose entry function calls the stored body on the object itself, so the object
 * must stay in place until join() returns.
 */
#include "server/ServerThread.h"

#include <utility>

ServerThread::~ServerThread()
{
    join();
}

void* ServerThread::run(void* self)
{
    static_cast<ServerThread*>(self)->m_body();
    return nullptr;
}

bool ServerThread::start(std::size_t stackSize, std::function<void()> body)
{
    // Waits out an earlier run first, since replacing m_body would destroy a function still
    // executing.
    join();
    m_body = std::move(body);
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        return false;
    }
    bool ok = stackSize == 0 || pthread_attr_setstacksize(&attr, stackSize) == 0;
    ok = ok && pthread_create(&m_thread, &attr, &ServerThread::run, this) == 0;
    pthread_attr_destroy(&attr);
    m_started = ok;
    return ok;
}

void ServerThread::join()
{
    if (m_started) {
        pthread_join(m_thread, nullptr);
        m_started = false;
    }
}
