#pragma once

#include "net/ByteStream.h"
#include "net/Transport.h"

#include <memory>

// A connection on one end of a byte stream that is not a socket: the client's end of the
// in-memory pair to the app's own server. There is nothing to connect: open() is Done while the
// stream is there. The other end may run on another thread; this end is polled on the UI thread.
class StreamTransport : public Transport {
public:
    // A null stream (no server to join) fails to open.
    explicit StreamTransport(std::shared_ptr<ByteStream> stream);
    ~StreamTransport() override;
    StreamTransport(const StreamTransport&) = delete;
    StreamTransport& operator=(const StreamTransport&) = delete;

    IoResult open() override;
    void queue(const char* bytes, std::size_t length) override;
    IoResult poll(std::vector<char>& received) override;
    void close() override;

private:
    std::shared_ptr<ByteStream> m_stream;
    std::vector<char> m_out;
};
