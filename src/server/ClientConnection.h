#pragma once

#include "net/OutputQueue.h"
#include "server/AddressLimit.h"
#include "server/ClientLink.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

// One client of the server, from accept to close, as the connections know it: its link, the
// bytes it sent that are not handled yet, the messages waiting to go out to it, and where it is in
// its life. What the game knows of it (its record, its seat, its chat allowance) is the lobby's.
// One thread at a time touches it; nothing here ever waits.
class ClientConnection {
public:
    enum class Stage {
        // Sent the version text; its own has not arrived.
        Handshaking,
        // Its version text matched: its messages go to the lobby.
        Admitted,
        // Marked to close: nothing more is read or queued, and it is freed at the pass's free point.
        Closing,
    };

    // Unhandled input is read up to this much; beyond it the link is left alone until some is
    // handled, so a client that sends faster than it is served only slows itself.
    static constexpr std::size_t kMaxInput = 16384;
    // Once its bytes are handled, an input buffer keeps no more room than this.
    static constexpr std::size_t kKeptInputCapacity = 1024;

    ClientConnection(int id, std::uint64_t serial, std::unique_ptr<ClientLink> link);
    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;

    ClientLink& link() { return *m_link; }

    // The unhandled input from its first byte.
    const char* input() const { return m_input.data() + m_inputStart; }
    std::size_t inputSize() const { return m_input.size() - m_inputStart; }
    bool inputFull() const { return inputSize() >= kMaxInput; }
    // Reads what the link holds into the input, up to kMaxInput of it.
    IoResult receive(std::span<char> scratch);
    // Handled bytes leave the front of the input; the buffer gives its room back.
    void consumeInput(std::size_t length);
    // Bytes handed in by hand (tests).
    void appendInput(const char* bytes, std::size_t length) { m_input.append(bytes, length); }
    std::size_t inputCapacity() const { return m_input.capacity(); }

    // The descriptor number for a TCP client, a number of its own for a stream; also the client
    // id the lobby knows it by.
    const int id;
    // Tells this connection from a later one that got the same descriptor number.
    const std::uint64_t serial;
    Stage stage = Stage::Handshaking;
    // It was admitted before it was marked to close: the lobby must let it go.
    bool wasAdmitted = false;
    // The client answered the extended version text (docs/protocol.md).
    bool extension = false;
    // When the version text must have arrived by.
    std::chrono::steady_clock::time_point handshakeDeadline;
    // When its last ping arrived (the game clock); set at admission.
    time_t lastPingReceived = 0;
    // When a read last brought bytes, that is when the loop found its socket readable; and, while
    // the game state a card move of it led to is not yet written to it, when that move arrived.
    std::chrono::steady_clock::time_point lastReadAt;
    std::optional<std::chrono::steady_clock::time_point> moveArrivedAt;
    // Messages put in its queue so far, those that took the place of an older one included.
    std::uint64_t messagesQueued = 0;
    OutputQueue output;
    // Its place among the connections of its peer's address, given back when it goes.
    AddressLimit::Slot addressSlot;
    // In the connections' lists of clients with input to handle and with output to send.
    bool ready = false;
    bool dirty = false;
    // A wait for readability or writability is pending on the link.
    bool readWatched = false;
    bool writeWatched = false;

private:
    std::unique_ptr<ClientLink> m_link;
    std::string m_input;
    // Handled bytes at the front of m_input, given back in one go.
    std::size_t m_inputStart = 0;
};
