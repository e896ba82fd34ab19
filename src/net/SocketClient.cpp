/*
 * Runs one blocking IPv4 TCP socket for use from several threads. Create makes the socket, Connect
 * or Bind and Listen put it to use, and the exact-length calls then loop until the whole count has
 * moved or the connection fails. Close may come from another thread at any moment: it only shuts
 * the socket down and sets flags, which Connect checks again at its end. After a Close, Connect
 * refuses until Create has cleared the request.
 */
#include "net/SocketClient.h"

#include "net/SendException.h"
#include "net/SocketHelpers.h"
#include "util/ServerLog.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Switches O_NONBLOCK, writing the failures to standard error as the connect reports them.
void setNonBlocking(int fd, bool on)
{
    // The present flags are read first so that only O_NONBLOCK changes; if they can't be read, the
    // mode stays as it was.
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) {
        std::fprintf(stderr, "Error fcntl(..., F_GETFL) (%s)\n", std::strerror(errno));
        return;
    }
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (fcntl(fd, F_SETFL, flags) < 0) {
        std::fprintf(stderr, "Error fcntl(..., F_SETFL) (%s)\n", std::strerror(errno));
    }
}

} // namespace

SocketClient::SocketClient() = default;

// Frees the descriptor number, which the system may then give to another file, so no thread may
// still be reading or sending through this object.
SocketClient::~SocketClient()
{
    if (socketFd >= 0) {
        ::close(socketFd);
    }
}

int SocketClient::Create()
{
    // Close() comes first so that a call blocked on the old socket wakes up. It also sets
    // m_closeRequested, which is why the flag is cleared only after this block.
    if (socketFd >= 0) {
        Close();
        ::close(socketFd);
        socketFd = -1;
    }
    m_closeRequested = false;
    socketFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketFd >= 0) {
        int on = 1;
        setsockopt(socketFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    // The result is 0 either way; a failed socket() shows in socketFd, which is then negative.
    return 0;
}

bool SocketClient::Bind(int port, bool localOnly)
{
    if (socketFd < 0) {
        return false;
    }
    // Port 0 lets the system choose a free port, which localPort can then report.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(localOnly ? INADDR_LOOPBACK : INADDR_ANY);
    return ::bind(socketFd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
}

bool SocketClient::Listen()
{
    return socketFd >= 0 && ::listen(socketFd, kListenBacklog) == 0;
}

bool SocketClient::Connect(const char* host, int port)
{
    in_addr address{};
    // The close request is tested first, so a socket already given up costs no name lookup.
    if (m_closeRequested || host == nullptr || !SocketHelpers::lookupIPv4(host, &address)) {
        return false;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr = address;

    // Non-blocking only for the connect: it then returns at once with EINPROGRESS, and the poll
    // below limits the wait to kConnectTimeoutMs.
    setNonBlocking(socketFd, true);
    bool ok = false;
    if (::connect(socketFd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
        ok = true;
    } else if (errno == EINPROGRESS) {
        std::fprintf(stderr, "EINPROGRESS in connect() - selecting\n");
        pollfd waitFor{socketFd, POLLOUT, 0};
        int ready = ::poll(&waitFor, 1, kConnectTimeoutMs);
        if (ready == 0 || (ready < 0 && errno == EINTR)) {
            std::fprintf(stderr, "Timeout in select() - Cancelling!\n");
        } else if (ready < 0) {
            std::fprintf(stderr, "Error connecting %d - %s\n", errno, std::strerror(errno));
        } else {
            // A socket turns writable when its connect ends, whether well or badly. SO_ERROR tells
            // which: 0 for a connection, else the error, such as ECONNREFUSED.
            int pending = 0;
            socklen_t len = sizeof pending;
            if (getsockopt(socketFd, SOL_SOCKET, SO_ERROR, &pending, &len) < 0) {
                std::fprintf(stderr, "Error in getsockopt() %d - %s\n", errno, std::strerror(errno));
            } else if (pending != 0) {
                std::fprintf(stderr, "Error in delayed connection() %d - %s\n", pending,
                             std::strerror(pending));
            } else {
                ok = true;
            }
        }
    } else {
        std::fprintf(stderr, "Error connecting %d - %s\n", errno, std::strerror(errno));
    }
    // Back to blocking on success and failure alike. readExact and sendExact take EAGAIN for a
    // broken connection, so a moment without data would otherwise end it.
    setNonBlocking(socketFd, false);
    if (ok) {
        SocketHelpers::setNoDelay(socketFd);
    }
    // A Close() that came while connecting wins: the caller has given this socket up. Storing
    // first and checking after means a Close() landing between the two still leaves us closed.
    connected = ok;
    if (m_closeRequested) {
        connected = false;
    }
    return connected;
}

bool SocketClient::Close()
{
    // Set before `connected` is cleared. If Connect stores true after that clearing, it reads this
    // flag next and takes the true back.
    m_closeRequested = true;
    if (socketFd >= 0) {
        if (connected) {
            ServerLog::log(LOGLEVEL_DEBUG, "closing socket\n");
        }
        // Also on a socket that is connecting or listening: it wakes a blocked connect or accept.
        ::shutdown(socketFd, SHUT_RDWR);
    }
    connected = false;
    return true;
}

// Adds up short reads: for n = 10, a recv of 4 leaves 6 to ask for, written from buffer + 4. An
// end of stream, which a Close() also causes, throws just as an error does, even when part of the
// bytes has come.
int SocketClient::readExact(int fd, char* buffer, int n)
{
    int got = 0;
    while (got < n) {
        ssize_t r = ::recv(fd, buffer + got, static_cast<size_t>(n - got), 0);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            throw SendException(fd);
        }
        got += static_cast<int>(r);
    }
    return n > 0 ? n : 0;
}

int SocketClient::readExact(char* buffer, int n)
{
    ServerLog::log(LOGLEVEL_DEBUG, "before readExact");
    return readExact(socketFd, buffer, n);
}

int SocketClient::sendExact(int fd, const char* buffer, int n)
{
    if (buffer == nullptr || n <= 0) {
        return 0;
    }
    int sent = 0;
    while (sent < n) {
        ssize_t r = ::send(fd, buffer + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            ServerLog::log(LOGLEVEL_DEBUG, "sent error");
            // A send that moved nothing becomes -1, so that a failure is always negative and can't
            // be taken for the 0 of an empty request.
            return r < 0 ? static_cast<int>(r) : -1;
        }
        sent += static_cast<int>(r);
    }
    return n;
}

int SocketClient::sendExact(const char* buffer, int n)
{
    return sendExact(socketFd, buffer, n);
}

// Asks the system rather than remembering Bind's argument, so it also gives the port the system
// chose.
int SocketClient::localPort() const
{
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (socketFd < 0 || getsockname(socketFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        return -1;
    }
    return ntohs(addr.sin_port);
}
