#pragma once

#include "net/IoResult.h"

#include <cstddef>
#include <functional>

// One end of a duplex byte stream that is not a socket of its own: the in-memory pair between the
// app's client and its in-process server, or the messages of a WebSocket. The server treats a
// client on a stream like one on a TCP socket: the same version texts, framing and limits.
//
// Every call returns at once. An end may be used from one thread while the other end is used from
// another; the wake callback is how the reader learns that there is something to read.
class ByteStream {
public:
    virtual ~ByteStream() = default;

    // Moves up to `capacity` of the bytes that have arrived into `out` and sets `got`.
    // Done: got > 0. NotReady: nothing has arrived. Disconnected: the other end closed and every
    // byte it sent has been read.
    virtual IoResult read(char* out, std::size_t capacity, std::size_t& got) = 0;
    // Hands all `length` bytes to the other end: Done, or Disconnected once either end closed.
    virtual IoResult write(const char* bytes, std::size_t length) = 0;
    // Ends the stream both ways; the other end reads what was sent before, then Disconnected.
    virtual void close() = 0;
    // Called, on whichever thread wrote or closed, each time bytes arrive for this end or the other
    // end closes. Replaces any earlier callback; an empty one removes it.
    virtual void setWake(std::function<void()> wake) = 0;
};
