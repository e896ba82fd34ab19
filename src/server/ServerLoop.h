#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class GameServer;

// The server core's one event-loop thread: it accepts connections, notices when a client's
// socket can be read or written, and runs the core's passes, all through one Asio io_context
// (epoll here, kqueue on the phone systems). Every handler takes the server lock before it
// touches the core, so the admin interface's thread, which takes the same lock, sees the core
// whole; none of them ever waits on a socket.
class ServerLoop {
public:
    explicit ServerLoop(GameServer& core);
    // Stops the thread if it still runs.
    ~ServerLoop();
    ServerLoop(const ServerLoop&) = delete;
    ServerLoop& operator=(const ServerLoop&) = delete;

    // Opens the game port (on 127.0.0.1 only when `localOnly`) with the system's largest listen
    // backlog, so a burst of connections waits instead of being lost. False when it cannot bind.
    bool listen(int port, bool localOnly);
    // The bound port and the listening descriptor, or -1.
    int port() const;
    int listenDescriptor();
    // Starts the loop thread; false when it could not be created.
    bool start();
    // Ends the loop thread and waits for it. Never called on the loop thread.
    void stop();
    // True once the listening socket is gone and accepting ended for good.
    bool acceptEnded() const { return m_acceptEnded; }

    // From any thread: a pass runs soon on the loop thread, once however often this is asked.
    void requestPass();
    // The largest backlog the system allows a listening socket.
    static int systemListenBacklog();

private:
    void watchAccept();
    void acceptReady();
    void scheduleTick();

    GameServer& m_core;
    asio::io_context m_io;
    asio::ip::tcp::acceptor m_acceptor;
    // The timer cadence of the core's checks: pings, room timers, handshake time limits.
    asio::steady_timer m_tick;
    // The pause after a transient accept failure, such as running out of descriptors.
    asio::steady_timer m_acceptRetry;
    std::thread m_thread;
    std::atomic<bool> m_passPending{false};
    std::atomic<bool> m_acceptEnded{false};
};
