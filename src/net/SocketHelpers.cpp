/*
 * Turns a host string into an IPv4 address and switches off Nagle's delay, for the blocking and
 * the polled connect alike.
 */
#include "net/SocketHelpers.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace SocketHelpers {

bool lookupIPv4(const char* host, in_addr* out)
{
    // A valid dotted address ends here, so only names go to the resolver, which may wait.
    if (inet_pton(AF_INET, host, out) == 1) {
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) {
        return false;
    }
    *out = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

void setNoDelay(int fd)
{
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

} // namespace SocketHelpers
