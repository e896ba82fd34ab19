#pragma once

#include <atomic>

// One IPv4 TCP socket, the client's transport: Create, Connect (one-second time-out), then
// readExact and sendExact straight on the socket from the caller's own threads, and Close from
// any of them.
//
// The descriptor is closed only when the object is destroyed (or re-created by Create), never
// under a thread that might still read or write it: Close shuts the socket down both ways, so a
// blocked read returns and the peer sees the end, and leaves the number in place.
class SocketClient {
public:
    static constexpr int kListenBacklog = 5;
    static constexpr int kConnectTimeoutMs = 1000;

    SocketClient();
    // Closes the descriptor if it is still open.
    ~SocketClient();
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    // A new IPv4 stream socket with address reuse on (closing any socket held before). Returns 0.
    int Create();
    // Binds to `port` on 127.0.0.1 when `localOnly`, else on every address. False without a socket.
    bool Bind(int port, bool localOnly);
    bool Listen();
    // Connects with a one-second time-out, writing the reasons of a failure to standard error.
    // A Close() while it runs makes it stop and return false. Returns `connected`.
    bool Connect(const char* host, int port);
    // If connected: logs "closing socket\n" and shuts the socket down both ways. Always clears
    // `connected`. The descriptor is released by the destructor (see above). Returns true.
    bool Close();

    // Receives exactly n bytes or throws SendException carrying `fd`; returns n (0 for n <= 0).
    static int readExact(int fd, char* buffer, int n);
    // Logs "before readExact" at level 3, then readExact(socketFd, ...).
    int readExact(char* buffer, int n);
    // Sends all n bytes and returns n; 0 for a null buffer or n <= 0. A failed send logs
    // "sent error" at level 3 and returns its negative result. Never throws, never raises SIGPIPE.
    static int sendExact(int fd, const char* buffer, int n);
    int sendExact(const char* buffer, int n);

    // The local port the socket is bound to, or -1; lets tests bind port 0 and read it back.
    int localPort() const;

    // True while the socket may be used: after a successful Connect, until Close.
    std::atomic<bool> connected{false};
    // The descriptor, -1 when there is none. It keeps its number after Close, so a SendException
    // still names the right connection.
    int socketFd = -1;

private:
    std::atomic<bool> m_closeRequested{false};
};
