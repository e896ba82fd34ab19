#pragma once

#include "server/ClientLink.h"

#include <cstdint>
#include <sys/socket.h>

// A client on a non-blocking TCP socket of the server's loop, which asks the system to stamp the
// time its bytes arrive (SO_TIMESTAMPNS), so a move is timed from then, not from when the loop
// got round to it. The descriptor sits in the loop's
// set of client sockets (ServerLoop::clientPoll) from the start, watched for both directions and
// reported on each change, so waiting for it costs no system call: watchRead and watchWrite only
// say that the next report is wanted, and the owner's readiness call (through the loop) checks
// that.
class TcpLink : public ClientLink {
public:
    // Takes `descriptor` and adds it to the set `clientPoll`, its reports carrying `key`.
    TcpLink(int descriptor, int clientPoll, std::uint64_t key);
    // Takes it out of the set, shuts it down and closes it.
    ~TcpLink() override;
    TcpLink(const TcpLink&) = delete;
    TcpLink& operator=(const TcpLink&) = delete;

    IoResult receive(std::string& input, std::size_t room, std::span<char> scratch) override;
    IoResult send(OutputQueue& output, std::size_t& sent) override;
    void watchRead() override {}
    void watchWrite() override {}
    void peerHungUp() override { m_hungUp = true; }
    std::optional<std::chrono::system_clock::time_point> lastArrival() const override { return m_lastArrival; }

    // Whether the descriptor could be added to the set; a link that was not is closed at once.
    bool watched() const { return m_watched; }

private:
    // Keeps the receive time the system put beside the bytes of one read.
    void takeArrival(msghdr& message);

    int m_descriptor;
    int m_clientPoll;
    bool m_watched = false;
    bool m_hungUp = false;
    // When the last bytes read had arrived, by the system's stamp.
    std::optional<std::chrono::system_clock::time_point> m_lastArrival;
};
