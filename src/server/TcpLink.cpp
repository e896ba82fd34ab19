#include "server/TcpLink.h"

#include <cerrno>
#include <cstring>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// The most pieces handed to one send: a pass rarely queues more for one client.
constexpr int kMaxSendPieces = 32;

bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

} // namespace

void TcpLink::takeArrival(msghdr& message)
{
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
            timespec at{};
            std::memcpy(&at, CMSG_DATA(c), sizeof at);
            m_lastArrival = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(at.tv_sec) + std::chrono::nanoseconds(at.tv_nsec)));
        }
    }
}

TcpLink::TcpLink(int descriptor, int clientPoll, std::uint64_t key) : m_descriptor(descriptor), m_clientPoll(clientPoll)
{
    epoll_event event{};
    // Edge-triggered: a report for each change, and none while nothing changes. A report that
    // comes while nobody waits is dropped; the connections read what a link holds whenever they
    // start waiting again, so nothing is lost by it.
    event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    event.data.u64 = key;
    m_watched = epoll_ctl(m_clientPoll, EPOLL_CTL_ADD, m_descriptor, &event) == 0;
    // Without the stamps (a system that has none) a move is timed from when the loop reads it.
    const int on = 1;
    setsockopt(m_descriptor, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
}

TcpLink::~TcpLink()
{
    if (m_watched) {
        epoll_ctl(m_clientPoll, EPOLL_CTL_DEL, m_descriptor, nullptr);
    }
    ::shutdown(m_descriptor, SHUT_RDWR);
    ::close(m_descriptor);
}

IoResult TcpLink::receive(std::string& input, std::size_t room, std::span<char> scratch)
{
    bool any = false;
    while (room > 0) {
        const std::size_t want = std::min(scratch.size(), room);
        iovec buffer{scratch.data(), want};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        msghdr message{};
        message.msg_iov = &buffer;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(m_descriptor, &message, 0);
        if (n > 0) {
            takeArrival(message);
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (wouldBlock(errno)) {
                return any ? IoResult::Done : IoResult::NotReady;
            }
            return IoResult::Error;
        }
        if (n == 0) {
            return IoResult::Disconnected;
        }
        const auto got = static_cast<std::size_t>(n);
        input.append(scratch.data(), got);
        room -= got;
        any = true;
        // A short read emptied the socket: the next bytes bring a report of their own. A close
        // that came with them brings none, so then the end is read too.
        if (got < want && !m_hungUp) {
            break;
        }
    }
    return IoResult::Done;
}

IoResult TcpLink::send(OutputQueue& output, std::size_t& sent)
{
    sent = 0;
    while (!output.empty()) {
        const char* data[kMaxSendPieces];
        std::size_t lengths[kMaxSendPieces];
        const int pieces = output.peek(data, lengths, kMaxSendPieces);
        iovec buffers[kMaxSendPieces];
        std::size_t offered = 0;
        for (int i = 0; i < pieces; ++i) {
            buffers[i].iov_base = const_cast<char*>(data[i]);
            buffers[i].iov_len = lengths[i];
            offered += lengths[i];
        }
        msghdr message{};
        message.msg_iov = buffers;
        message.msg_iovlen = static_cast<std::size_t>(pieces);
        const ssize_t n = ::sendmsg(m_descriptor, &message, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (wouldBlock(errno)) {
                return sent > 0 ? IoResult::Partial : IoResult::NotReady;
            }
            return errno == EPIPE || errno == ECONNRESET ? IoResult::Disconnected : IoResult::Error;
        }
        const auto went = static_cast<std::size_t>(n);
        output.consume(went);
        sent += went;
        if (went < offered) {
            return IoResult::Partial;
        }
    }
    return IoResult::Done;
}
