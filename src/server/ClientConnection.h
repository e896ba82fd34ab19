#pragma once

#include "net/IoResult.h"
#include "net/OutputQueue.h"

#include <asio/ip/tcp.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

// One client of the server core, from accept to close: its socket, the bytes it sent that are
// not handled yet, the messages waiting to go out to it, where it is in the handshake, and its
// chat allowance. The core's loop thread alone touches it, under the server lock; the socket is
// non-blocking, so nothing here ever waits.
//
// A connection without a socket carries bytes only: what it is sent stays queued until taken.
// Fuzzing and tests drive the core through such connections.
class ClientConnection {
public:
    using Socket = asio::ip::tcp::socket;

    // Unhandled input is read up to this much; beyond it the socket is left alone until the core
    // has handled some, so a client that sends faster than it is served only slows itself.
    static constexpr std::size_t kMaxInput = 16384;

    ClientConnection(int id, std::uint64_t serial, std::unique_ptr<Socket> socket);
    ~ClientConnection();
    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;

    // Reads what the socket holds, up to kMaxInput of unhandled input, through `scratch`.
    // Done: all there was (or all that fits) was read; Disconnected or Error: the peer is gone.
    IoResult receive(char* scratch, std::size_t scratchSize);
    // Sends as much of the output queue as the socket takes now. A connection without a socket
    // sends nothing and reports NotReady.
    IoResult flush();

    // The unhandled input from its first byte.
    const char* input() const { return m_input.data() + m_inputStart; }
    std::size_t inputSize() const { return m_input.size() - m_inputStart; }
    void appendInput(const char* bytes, std::size_t length);
    void consumeInput(std::size_t length);
    bool inputFull() const { return inputSize() >= kMaxInput; }

    bool hasSocket() const { return m_socket != nullptr; }
    Socket& socket() { return *m_socket; }

    // The descriptor number, which is also the client id the server gives.
    const int id;
    // Tells this connection from a later one that got the same descriptor number.
    const std::uint64_t serial;
    // Admitted once its version text matched; until then it counts only against the cap.
    bool admitted = false;
    // The client answered the extended version text: it may send and is sent the extension's
    // messages (docs/protocol.md).
    bool extension = false;
    // When the version text must have arrived by.
    std::chrono::steady_clock::time_point handshakeDeadline;
    OutputQueue output;
    // A wait for readability or writability is pending on the socket.
    bool readWatched = false;
    bool writeWatched = false;
    // In the core's list of connections with input to handle / output to send.
    bool ready = false;
    bool dirty = false;
    // The peer closed or the socket failed: sends fail from now on, and the core closes it.
    bool gone = false;
    // Chat allowance: lines sent in the window that began at chatWindowStart.
    time_t chatWindowStart = 0;
    int chatLinesInWindow = 0;
    bool chatDropLogged = false;

private:
    std::unique_ptr<Socket> m_socket;
    std::string m_input;
    // Handled bytes at the front of m_input, given back in one go.
    std::size_t m_inputStart = 0;
};
