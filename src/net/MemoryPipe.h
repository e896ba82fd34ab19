#pragma once

#include "net/ByteStream.h"

#include <memory>
#include <utility>

// A pair of connected in-memory byte streams: what one end writes, the other reads, in order. The
// two ends may live on two threads (the app's UI thread and its server's loop); they share one lock.
class MemoryPipe {
public:
    static std::pair<std::shared_ptr<ByteStream>, std::shared_ptr<ByteStream>> make();
};
