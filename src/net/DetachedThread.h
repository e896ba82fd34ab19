#pragma once

#include <cstddef>
#include <functional>

// Starts a detached thread with a stack of a chosen size, which std::thread cannot do. The body
// is moved onto the heap and destroyed on the new thread when it returns, so anything it captures
// (a shared_ptr to its owner, say) is released exactly when the thread ends.
class DetachedThread {
public:
    // False when the thread could not be created; `body` is then destroyed at once.
    static bool start(std::size_t stackSize, std::function<void()> body);
};
