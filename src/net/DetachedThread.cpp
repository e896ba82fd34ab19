/*
 * Runs a callable on a detached pthread, passing it through the thread's void pointer as a heap
 * object whose ownership changes hands once creation succeeds.
 */
#include "net/DetachedThread.h"

#include <memory>
#include <pthread.h>

namespace {

// pthread_attr_t held for the length of one pthread_create.
class ThreadAttributes {
public:
    // Remembers whether initialisation worked, so that the destructor destroys only an initialised
    // attribute object.
    ThreadAttributes() { m_ok = pthread_attr_init(&m_attr) == 0; }
    ~ThreadAttributes()
    {
        if (m_ok) {
            pthread_attr_destroy(&m_attr);
        }
    }
    ThreadAttributes(const ThreadAttributes&) = delete;
    ThreadAttributes& operator=(const ThreadAttributes&) = delete;

    // Any refused setting, such as a stack size below the system's minimum, makes start() return
    // false before a thread exists.
    bool setDetachedWithStack(std::size_t stackSize)
    {
        return m_ok && pthread_attr_setdetachstate(&m_attr, PTHREAD_CREATE_DETACHED) == 0 &&
               pthread_attr_setstacksize(&m_attr, stackSize) == 0;
    }
    const pthread_attr_t* get() const { return &m_attr; }

private:
    pthread_attr_t m_attr;
    bool m_ok = false;
};

void* runBody(void* arg)
{
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
    (*body)();
    return nullptr;
}

} // namespace

bool DetachedThread::start(std::size_t stackSize, std::function<void()> body)
{
    ThreadAttributes attributes;
    if (!attributes.setDetachedWithStack(stackSize)) {
        return false;
    }
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    pthread_t thread;
    if (pthread_create(&thread, attributes.get(), runBody, owned.get()) != 0) {
        return false;
    }
    // The new thread deletes the body through runBody, so ownership is given up here; on failure
    // the unique_ptr still frees it.
    owned.release();
    return true;
}
