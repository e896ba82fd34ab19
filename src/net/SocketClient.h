#pragma once

#include "net/Queue.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>

// One IPv4 TCP socket.
//
// Client side: Create, Connect (one-second time-out), then readExact and sendExact straight on the
// socket from the caller's own threads.
//
// Server side: one SocketClient listens; Accept returns each connection as a new SocketClient
// whose detached reader thread moves whole messages from the socket into `readQueue` and whose
// detached writer thread sends what `sendExactSafe` put into `writeQueue`. The server's loops
// only touch the queues (readExactSafe, readExactSafeSync, sendExactSafe, isReadytoRead).
//
// Ownership and freeing:
// - An accepted connection is held by std::shared_ptr. Its reader and writer threads each hold a
//   shared_ptr copy until they return, so the object outlives both of them whoever lets go first.
// - To drop a connection, its owner calls Close() and then releases its shared_ptr. Close()
//   shuts the socket down both ways at once (a blocked read returns, the peer sees the end) and
//   wakes the writer, so both threads return within moments and the last holder frees the object.
//   A connection whose threads already ended (peer gone) is freed as soon as the owner lets go.
// - The descriptor itself is closed only when the object is destroyed (or re-created by
//   Create), never under a thread that might still read or write it; so its number, which the
//   server uses as the client id, is not handed to a new connection while anyone still holds
//   this one.
// - An owner that releases an accepted connection without Close() leaves its threads running:
//   always Close() first.
// - Client-side and listening objects may be held any way (a member, unique_ptr); startReading
//   and startWriting work only on an object held by shared_ptr.
class SocketClient : public std::enable_shared_from_this<SocketClient> {
public:
    // A write queue holding more than this refuses sendExactSafe; a read queue holding more
    // stops the reader thread.
    static constexpr int kMaxQueuedBytes = 9999;
    // The writer thread hands at most this many bytes to one sendExact.
    static constexpr int kMaxSendPiece = 1000;
    // The writer thread waits at most this long for bytes, and wakes as soon as some are queued.
    static constexpr std::chrono::milliseconds kWriterIdleWait{300};
    static constexpr std::size_t kThreadStackSize = 52400;
    static constexpr int kListenBacklog = 5;
    static constexpr int kConnectTimeoutMs = 1000;
    // readExactSafeSync looks this many times, pausing after each failed look but the last.
    static constexpr int kSyncChecks = 4;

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
    // Waits for one connection and returns it connected, its reader and writer threads started.
    // Null when there is no listening socket or accept fails; then `error`, if given, receives
    // the errno of the failure (0 on success), so the caller can tell a transient failure from a
    // listening socket that is gone.
    std::shared_ptr<SocketClient> Accept(int* error = nullptr);
    // Connects with a one-second time-out, writing the reasons of a failure to standard error.
    // A Close() while it runs makes it stop and return false. Returns `connected`.
    bool Connect(const char* host, int port);
    // If connected: logs "closing socket\n" and shuts the socket down both ways. Always clears
    // `connected` and wakes the writer thread. The descriptor is released by the destructor (see
    // above). Returns true.
    bool Close();
    // Close() with the log text "shutdown socket\n".
    bool Shutdown();

    // Receives exactly n bytes or throws SendException carrying `fd`; returns n (0 for n <= 0).
    static int readExact(int fd, char* buffer, int n);
    // Logs "before readExact" at level 3, then readExact(socketFd, ...).
    int readExact(char* buffer, int n);
    // Sends all n bytes and returns n; 0 for a null buffer or n <= 0. A failed send logs
    // "sent error" at level 3 and returns its negative result. Never throws, never raises SIGPIPE.
    static int sendExact(int fd, const char* buffer, int n);
    int sendExact(const char* buffer, int n);

    // Queues the n bytes in one piece while connected and the write queue holds at most 9999
    // bytes; returns n. Otherwise throws SendException carrying socketFd.
    int sendExactSafe(const char* buffer, int n);
    // Takes n bytes from the read queue while connected and they are all there; returns n.
    // Otherwise throws SendException carrying socketFd at once. Never returns short, even when
    // the reader thread empties the queue meanwhile.
    int readExactSafe(char* buffer, int n);
    // Takes n bytes from the read queue, looking up to four times with a pause (one second, or
    // as set below) after each failed look; it wakes early once the bytes are there. Throws
    // SendException carrying socketFd when they are still missing at the fourth look. It does not
    // look at `connected`.
    int readExactSafeSync(char* buffer, int n);
    bool isReadytoRead();

    // Start the reader or writer thread (detached, kThreadStackSize bytes of stack; the reader
    // keeps its 10000-byte buffer on the heap). Log "\n Thread created successfully\n" or
    // "\ncan't create thread" at level 3 and return whether it started.
    bool startReading();
    bool startWriting();

    // The local port the socket is bound to, or -1; lets tests bind port 0 and read it back.
    int localPort() const;
    // The pause of readExactSafeSync; tests shorten it. Process-wide.
    static void setSyncCheckPause(std::chrono::milliseconds pause);

    // True while the socket may be used: after a successful Connect, or for an accepted socket,
    // until Close or Shutdown.
    std::atomic<bool> connected{false};
    // The descriptor, -1 when there is none. It keeps its number after Close, so a SendException
    // still names the right client.
    int socketFd = -1;
    // Bytes of whole messages read by the reader thread and not yet taken.
    Queue readQueue;
    // Bytes waiting for the writer thread.
    Queue writeQueue;

private:
    bool shutdownWithLog(const char* text);
    void readThreadLoop();
    void writeThreadLoop();
    bool startThread(void (SocketClient::*loop)());

    std::atomic<bool> m_closeRequested{false};
};
