#pragma once

#include "net/ByteStream.h"
#include "server/ClientLink.h"

#include <atomic>
#include <functional>
#include <memory>

// A client whose bytes come through a ByteStream. The stream's wake may come on any thread: it
// only sets a flag that the connections poll, and calls `nudge` (thread-safe, or empty) so a loop
// that sleeps runs a pass soon.
class StreamLink : public ClientLink {
public:
    StreamLink(std::shared_ptr<ByteStream> stream, std::function<void()> nudge);
    // Closes the stream: the other end reads what was sent, then Disconnected.
    ~StreamLink() override;

    IoResult receive(std::string& input, std::size_t room, std::span<char> scratch) override;
    IoResult send(OutputQueue& output, std::size_t& sent) override;
    void watchRead() override {}
    void watchWrite() override {}
    bool takeWake() override { return m_woken->exchange(false); }
    bool polled() const override { return true; }

private:
    std::shared_ptr<ByteStream> m_stream;
    // Shared with the wake callback, which may outlive a read in progress on another thread.
    std::shared_ptr<std::atomic<bool>> m_woken;
};
