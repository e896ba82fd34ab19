#pragma once

#include "net/Transport.h"

#include <chrono>
#include <string>

// A TCP connection to a game server, on a non-blocking IPv4 socket. open() starts the connect and
// then checks on it without waiting; one that has not come up within the time-out (one second by
// default) fails. Why a connect failed goes to the log at level 2, in the texts the blocking
// SocketClient writes.
//
// A host name is looked up when the connect starts; that lookup is the one step that may wait.
class TcpTransport : public Transport {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kConnectTimeout{1000};

    TcpTransport(std::string host, int port, std::chrono::milliseconds connectTimeout = kConnectTimeout);
    ~TcpTransport() override;
    TcpTransport(const TcpTransport&) = delete;
    TcpTransport& operator=(const TcpTransport&) = delete;

    IoResult open() override;
    void queue(const char* bytes, std::size_t length) override;
    IoResult poll(std::vector<char>& received) override;
    void close() override;
    int descriptor() const override { return m_fd; }

private:
    enum class Phase { New, Connecting, Open, Failed, Closed };

    // The first step of open(): lookup, socket and the connect call.
    IoResult start();
    // A connect under way: whether it is done, failed or timed out.
    IoResult checkConnect();
    IoResult fail();
    // Sends from the queue until it is empty or the socket is full.
    IoResult sendQueued();

    const std::string m_host;
    const int m_port;
    const std::chrono::milliseconds m_connectTimeout;
    Phase m_phase = Phase::New;
    int m_fd = -1;
    Clock::time_point m_deadline{};
    std::vector<char> m_out;
    std::size_t m_outStart = 0;
};
