#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <chrono>
#include <functional>
#include <memory>

// The server core's one event-loop thread: it accepts connections, notices when a client's
// socket can be read or written, and runs the core's passes, all through one Asio io_context
// (epoll here, kqueue on the phone systems). Every handler takes the server lock before it
// touches the core, so the admin interface's thread, which takes the same lock, sees the core
// whole; none of them ever waits on a socket.
class ServerLoop {
public:
    // What the loop drives, each called on the loop thread.
    struct Work {
        // A connection just accepted.
        std::function<void(std::unique_ptr<asio::ip::tcp::socket>)> accepted;
        // One pass of the core.
        std::function<void()> pass;
        // When the core's next timer falls due.
        std::function<std::chrono::steady_clock::time_point()> nextDue;
        // A client socket of the set clientPoll() changed: the key it was added with, and
        // whether it may now be read and written, and whether its peer closed or it failed.
        std::function<void(std::uint64_t key, bool readable, bool writable, bool hungUp)> clientReady;
    };

    explicit ServerLoop(Work work);
    // Stops the thread if it still runs.
    ~ServerLoop();
    ServerLoop(const ServerLoop&) = delete;
    ServerLoop& operator=(const ServerLoop&) = delete;

    // Opens the game port on `address` with the system's largest listen backlog, so a burst of
    // connections waits instead of being lost. "::" listens on every address of both families (on
    // every IPv4 one where the system has no IPv6), "0.0.0.0" on every IPv4 one, any other address
    // on it alone. When it cannot, false, with `fault` saying where and why in the system's words.
    bool listen(const std::string& address, int port, std::string& fault);
    // The bound port and the listening descriptor, or -1.
    int port() const;
    int listenDescriptor();
    // Starts the loop thread; false when it could not be created.
    bool start();
    // Ends the loop thread and waits for it. Never called on the loop thread.
    void stop();
    // From any thread: the listening socket closes, so new connections are refused while the
    // clients open are still served.
    void stopAccepting();
    // The set (an epoll instance) the clients' sockets are added to. The loop asks the system
    // for the ones that changed once per wake-up, however many there are, instead of once per
    // socket and wait.
    int clientPoll() const { return m_clientPollDescriptor; }
    // True once the listening socket is gone and accepting ended for good.
    bool acceptEnded() const { return m_acceptEnded; }

    // From any thread: a pass runs soon on the loop thread, once however often this is asked.
    void requestPass();
    // The largest backlog the system allows a listening socket.
    static int systemListenBacklog();

private:
    void watchAccept();
    void acceptReady();
    void watchClients();
    void clientsReady();
    // Sets the timer for the core's next timer when that is sooner than the one set.
    void afterPass();

    Work m_work;
    asio::io_context m_io;
    asio::ip::tcp::acceptor m_acceptor;
    // Wakes the loop for the core's next timer: a ping, a room check, a handshake's limit.
    asio::steady_timer m_tick;
    std::chrono::steady_clock::time_point m_tickDue{};
    bool m_tickArmed = false;
    // The pause after a transient accept failure, such as running out of descriptors.
    asio::steady_timer m_acceptRetry;
    // The clients' set, owned by the descriptor that the io_context waits on.
    int m_clientPollDescriptor = -1;
    asio::posix::stream_descriptor m_clientPoll;
    std::thread m_thread;
    std::atomic<bool> m_passPending{false};
    std::atomic<bool> m_acceptEnded{false};
};
