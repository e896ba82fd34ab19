#include "net/DetachedThread.h"
#include "net/SocketClient.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <pthread.h>
#include <thread>

TEST(DetachedThread, RunsDetachedWithTheStackAskedForAndReleasesItsBody)
{
    std::promise<std::size_t> stack;
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    ASSERT_TRUE(DetachedThread::start(SocketClient::kThreadStackSize, [&stack, held] {
        pthread_attr_t attr;
        std::size_t size = 0;
        int detach = 0;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstacksize(&attr, &size);
            pthread_attr_getdetachstate(&attr, &detach);
            pthread_attr_destroy(&attr);
        }
        stack.set_value(detach == PTHREAD_CREATE_DETACHED ? size : 0);
    }));
    held.reset();
    std::size_t size = stack.get_future().get();
    // The C library keeps a little of it for the thread's own record.
    EXPECT_GE(size, SocketClient::kThreadStackSize - 4096);
    // Not the default of several MiB. (ThreadSanitizer raises small stacks to under 1 MiB.)
    EXPECT_LT(size, 1024u * 1024u);
    for (int i = 0; i < 2000 && !watch.expired(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(watch.expired()) << "what the body captured goes when the thread ends";
}

TEST(DetachedThread, ReportsAStackItCannotHave)
{
    EXPECT_FALSE(DetachedThread::start(1, [] {}));
}
