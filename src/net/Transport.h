#pragma once

#include "net/IoResult.h"

#include <cstddef>
#include <vector>

// The client's way to a server: a TCP socket (TcpTransport), the in-memory pair to the app's own
// server (StreamTransport), or a WebSocket in the browser. Nothing here blocks: the frame loop
// calls poll() once a frame, on the UI thread, which alone uses a transport.
class Transport {
public:
    virtual ~Transport() = default;

    // Starts connecting, or goes on with it: NotReady while under way, Done once connected, Error
    // when it failed or its time-out passed.
    virtual IoResult open() = 0;
    // Queues bytes to go out at the next poll, after everything queued before.
    virtual void queue(const char* bytes, std::size_t length) = 0;
    // Sends what it can of the queue and appends what has arrived to `received`.
    // Done: the queue is empty. Partial: some of the queue still waits. NotReady: nothing could move
    // either way. Disconnected: the server closed. Error: the transport failed.
    virtual IoResult poll(std::vector<char>& received) = 0;
    // Ends the connection; safe at any time, also while opening, and more than once.
    virtual void close() = 0;
    // The socket descriptor, for log lines; -1 for a transport without one.
    virtual int descriptor() const { return -1; }
};
