/*
 * Drives a TCP connection in small steps that return at once, apart from the name lookup. m_phase
 * decides what each call may do: repeated open calls take it from New through Connecting to Open
 * or Failed, and only in Open does poll move bytes. Output may be queued earlier and waits in
 * m_out. Errors met by poll are returned without changing the phase, so the caller still has to
 * call close.
 */
#include "net/TcpTransport.h"

#include "net/SocketHelpers.h"
#include "util/ServerLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What one poll reads at most, so a flood cannot hold up a frame.
constexpr std::size_t kMostReadPerPoll = 64 * 1024;

// `format` must take the number first and the error text second; a line over 255 characters is cut
// short.
void logError(const char* format, int error)
{
    char line[256];
    std::snprintf(line, sizeof line, format, error, std::strerror(error));
    ServerLog::log(LOGLEVEL_INFO, line);
}

} // namespace

TcpTransport::TcpTransport(std::string host, int port, std::chrono::milliseconds connectTimeout)
    : m_host(std::move(host)), m_port(port), m_connectTimeout(connectTimeout)
{
}

TcpTransport::~TcpTransport()
{
    close();
}

IoResult TcpTransport::open()
{
    switch (m_phase) {
    case Phase::New:
        return start();
    case Phase::Connecting:
        return checkConnect();
    case Phase::Open:
        return IoResult::Done;
    case Phase::Failed:
    case Phase::Closed:
        break;
    }
    return IoResult::Error;
}

IoResult TcpTransport::start()
{
    in_addr address{};
    // A name that cannot be resolved fails quietly, as the blocking connect does.
    if (m_port <= 0 || m_port > 65535 || !SocketHelpers::lookupIPv4(m_host.c_str(), &address)) {
        // There is no socket to close yet, so the phase is set here without fail().
        m_phase = Phase::Failed;
        return IoResult::Error;
    }
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        logError("Error connecting %d - %s\n", errno);
        return fail();
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(m_port));
    addr.sin_addr = address;
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
        SocketHelpers::setNoDelay(m_fd);
        m_phase = Phase::Open;
        return IoResult::Done;
    }
    if (errno != EINPROGRESS) {
        logError("Error connecting %d - %s\n", errno);
        return fail();
    }
    ServerLog::log(LOGLEVEL_DEBUG, "EINPROGRESS in connect() - selecting\n");
    m_phase = Phase::Connecting;
    // The time-out starts after the lookup, so a slow resolver doesn't use it up.
    m_deadline = Clock::now() + m_connectTimeout;
    // Checked at once, so a quick connect can be Done within the first open().
    return checkConnect();
}

IoResult TcpTransport::checkConnect()
{
    pollfd waitFor{m_fd, POLLOUT, 0};
    const int ready = ::poll(&waitFor, 1, 0);
    // The socket is looked at before the clock, so a connect that came up is accepted even if this
    // call comes after the deadline. With the default time-out, a socket still not ready gives
    // NotReady at 400 ms and fails at 1000 ms.
    if (ready == 0 || (ready < 0 && errno == EINTR)) {
        if (Clock::now() < m_deadline) {
            return IoResult::NotReady;
        }
        ServerLog::log(LOGLEVEL_INFO, "Timeout in select() - Cancelling!\n");
        return fail();
    }
    if (ready < 0) {
        logError("Error connecting %d - %s\n", errno);
        return fail();
    }
    // Writable means only that the attempt is over; SO_ERROR holds 0 if it succeeded, or the
    // reason it failed.
    int pending = 0;
    socklen_t len = sizeof pending;
    if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &pending, &len) < 0) {
        logError("Error in getsockopt() %d - %s\n", errno);
        return fail();
    }
    if (pending != 0) {
        logError("Error in delayed connection() %d - %s\n", pending);
        return fail();
    }
    SocketHelpers::setNoDelay(m_fd);
    m_phase = Phase::Open;
    return IoResult::Done;
}

// The phase is set after close(), which would otherwise leave it at Closed and make poll report
// Disconnected instead of Error.
IoResult TcpTransport::fail()
{
    close();
    m_phase = Phase::Failed;
    return IoResult::Error;
}

void TcpTransport::queue(const char* bytes, std::size_t length)
{
    m_out.insert(m_out.end(), bytes, bytes + length);
}

// m_outStart marks how far the queue has gone. With 100 bytes queued and 60 taken, a full socket
// gives Partial with m_outStart at 60, and the next poll goes on from there. Bytes queued
// meanwhile join the end, so the order holds.
IoResult TcpTransport::sendQueued()
{
    while (m_outStart < m_out.size()) {
        const ssize_t r = ::send(m_fd, m_out.data() + m_outStart, m_out.size() - m_outStart, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return IoResult::Partial;
        }
        if (r < 0) {
            ServerLog::log(LOGLEVEL_DEBUG, "sent error");
            return errno == EPIPE || errno == ECONNRESET ? IoResult::Disconnected : IoResult::Error;
        }
        m_outStart += static_cast<std::size_t>(r);
    }
    m_out.clear();
    m_outStart = 0;
    return IoResult::Done;
}

IoResult TcpTransport::poll(std::vector<char>& received)
{
    // open() must have returned Done first: polling while New or Connecting is an Error.
    if (m_phase != Phase::Open) {
        return m_phase == Phase::Closed ? IoResult::Disconnected : IoResult::Error;
    }
    // Noted before sending, because sendQueued also returns Done for a queue that was empty, and
    // that alone must not count as movement.
    const bool hadOutput = m_outStart < m_out.size();
    const IoResult sent = sendQueued();
    if (sent == IoResult::Disconnected || sent == IoResult::Error) {
        return sent;
    }
    bool moved = hadOutput && sent == IoResult::Done;
    std::size_t readNow = 0;
    char chunk[8192];
    while (readNow < kMostReadPerPoll) {
        const ssize_t r = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (r > 0) {
            received.insert(received.end(), chunk, chunk + r);
            readNow += static_cast<std::size_t>(r);
            moved = true;
            continue;
        }
        // The peer has ended its side. Bytes read earlier in this loop are already in `received`,
        // so they reach the caller along with Disconnected.
        if (r == 0) {
            return IoResult::Disconnected;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            break;
        }
        return errno == ECONNRESET ? IoResult::Disconnected : IoResult::Error;
    }
    // Waiting output outranks what was read: the answer is Partial even if bytes were appended.
    if (sent == IoResult::Partial) {
        return IoResult::Partial;
    }
    return moved ? IoResult::Done : IoResult::NotReady;
}

void TcpTransport::close()
{
    if (m_fd >= 0) {
        if (m_phase == Phase::Open) {
            ServerLog::log(LOGLEVEL_DEBUG, "closing socket\n");
            ::shutdown(m_fd, SHUT_RDWR);
        }
        ::close(m_fd);
        m_fd = -1;
    }
    // Failed is kept, so a later poll still reports Error rather than an ordinary end.
    if (m_phase != Phase::Failed) {
        m_phase = Phase::Closed;
    }
}
