/*
 * Sends one state text as a single datagram to the Unix socket named by the environment. The
 * socket is opened and closed within each call, so nothing is kept between calls.
 */
#include "util/ServiceNotify.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

bool ServiceNotify::send(const std::string& state)
{
    const char* path = std::getenv("NOTIFY_SOCKET");
    if (path == nullptr || path[0] == '\0') {
        return true;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t length = std::strlen(path);
    if ((path[0] != '/' && path[0] != '@') || length >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path, length);
    if (path[0] == '@') {
        address.sun_path[0] = '\0';
    }
    struct Socket {
        int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ~Socket()
        {
            if (fd >= 0) {
                close(fd);
            }
        }
    } sock;
    if (sock.fd < 0) {
        return false;
    }
    // The size counts the path's bytes without a terminator: in the abstract namespace every byte
    // within the size belongs to the name, so trailing zeros would name another socket.
    const socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
    return sendto(sock.fd, state.data(), state.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                  size) == static_cast<ssize_t>(state.size());
}
