#pragma once

#include "net/IoResult.h"
#include "net/OutputQueue.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

// What a client's bytes travel through: a TCP socket of the server's loop, or a byte stream (the
// app's in-memory pair, a WebSocket). The connections treat every link alike; none of its calls
// ever waits.
class ClientLink {
public:
    virtual ~ClientLink() = default;

    // Appends what has arrived to `input`, at most `room` bytes, through `scratch`.
    // Done: something was read (or there was no room); NotReady: nothing has arrived;
    // Disconnected or Error: the peer is gone.
    virtual IoResult receive(std::string& input, std::size_t room, std::span<char> scratch) = 0;
    // Sends as much of `output` as the link takes now and takes it off the queue; `sent` is how
    // many bytes went. Done: all of it; NotReady, Partial: the rest waits for watchWrite.
    virtual IoResult send(OutputQueue& output, std::size_t& sent) = 0;
    // Asks to be told, through the owner's readiness call, once there is more to read or room to
    // write. A link that can only be polled answers true to takeWake instead.
    virtual void watchRead() = 0;
    virtual void watchWrite() = 0;
    // The peer closed its side, as the readiness report says: what the link holds must be read
    // to its end now, since no later report comes for it.
    virtual void peerHungUp() {}
    // True once since bytes arrived or the peer closed, for a link that is polled.
    virtual bool takeWake() { return false; }
    // Polled links are looked at every pass; the others report readiness themselves.
    virtual bool polled() const { return false; }
    // When the system received the last bytes of the last read, where it says so (the wall clock's
    // time, as the system stamps them).
    virtual std::optional<std::chrono::system_clock::time_point> lastArrival() const { return std::nullopt; }
};
