#include "server/ServerLoop.h"

#include "server/LogLines.h"
#include "util/Clock.h"
#include "util/ServerLog.h"

#include <asio/ip/v6_only.hpp>
#include <asio/post.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/epoll.h>
#include <sys/socket.h>

namespace {

// How often the loop looks at a clock that a test moves by hand: it cannot know when that happens.
constexpr std::chrono::milliseconds kManualClockLook{16};
// How long accepting rests after a transient failure such as running out of descriptors.
constexpr std::chrono::milliseconds kAcceptRetryPause{100};
// Connections taken per readiness of the listening socket before the others get their turn.
constexpr int kAcceptsPerTurn = 64;
constexpr int kSendBufferBytes = 16384;
// Client sockets taken from the set per look, and looks per wake-up before the rest of the loop
// gets its turn.
constexpr int kClientEventsPerLook = 256;
constexpr int kClientLooksPerTurn = 8;

bool isTransientAcceptError(int error)
{
    switch (error) {
    case EINTR:
    case ECONNABORTED:
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        return true;
    default:
        return false;
    }
}

} // namespace

ServerLoop::ServerLoop(Work work)
    : m_work(std::move(work)), m_acceptor(m_io), m_tick(m_io), m_acceptRetry(m_io), m_clientPoll(m_io)
{
    m_clientPollDescriptor = epoll_create1(EPOLL_CLOEXEC);
    if (m_clientPollDescriptor >= 0) {
        m_clientPoll.assign(m_clientPollDescriptor);
    }
}

ServerLoop::~ServerLoop()
{
    stop();
}

int ServerLoop::systemListenBacklog()
{
    // Linux caps every backlog at this setting; elsewhere SOMAXCONN is the cap.
    std::ifstream file("/proc/sys/net/core/somaxconn");
    int value = 0;
    if (file >> value && value > 0) {
        return value;
    }
    return SOMAXCONN;
}

bool ServerLoop::listen(const std::string& address, int port, std::string& fault)
{
    using asio::ip::tcp;
    asio::error_code ec;
    const asio::ip::address chosen = asio::ip::make_address(address, ec);
    if (ec) {
        fault = "cannot listen on " + address + " port " + std::to_string(port) + ": not an IPv4 or IPv6 address";
        return false;
    }
    const bool bothFamilies = chosen.is_v6() && chosen.is_unspecified();
    auto open = [&](const asio::ip::address& on) {
        m_acceptor.open(on.is_v6() ? tcp::v6() : tcp::v4(), ec);
        if (!ec && bothFamilies) {
            m_acceptor.set_option(asio::ip::v6_only(false), ec);
        }
        if (!ec) {
            m_acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        }
        if (!ec) {
            m_acceptor.bind(tcp::endpoint(on, static_cast<unsigned short>(port)), ec);
        }
        if (!ec) {
            m_acceptor.listen(systemListenBacklog(), ec);
        }
        if (!ec) {
            m_acceptor.non_blocking(true, ec);
        }
        if (ec) {
            asio::error_code ignored;
            m_acceptor.close(ignored);
        }
        return !ec;
    };
    if (open(chosen)) {
        return true;
    }
    // A system without IPv6 (none built in, or switched off) still serves every IPv4 address.
    if (bothFamilies && (ec == asio::error::address_family_not_supported || ec.value() == EADDRNOTAVAIL)) {
        ServerLog::log(LOGLEVEL_INFO, "No IPv6 here (" + ec.message() + "): the game port listens on IPv4 only");
        if (open(asio::ip::address_v4::any())) {
            return true;
        }
    }
    fault = "cannot listen on " + address + " port " + std::to_string(port) + ": " + ec.message();
    return false;
}

int ServerLoop::port() const
{
    asio::error_code ec;
    const auto endpoint = m_acceptor.local_endpoint(ec);
    return ec ? -1 : endpoint.port();
}

int ServerLoop::listenDescriptor()
{
    return m_acceptor.is_open() ? m_acceptor.native_handle() : -1;
}

bool ServerLoop::start()
{
    if (m_clientPollDescriptor < 0) {
        return false;
    }
    watchAccept();
    watchClients();
    asio::post(m_io, [this] { afterPass(); });
    try {
        m_thread = std::thread([this] { m_io.run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void ServerLoop::stop()
{
    if (!m_thread.joinable()) {
        return;
    }
    asio::post(m_io, [this] {
        asio::error_code ignored;
        m_acceptor.close(ignored);
        m_tick.cancel();
        m_acceptRetry.cancel();
        m_clientPoll.cancel(ignored);
        m_io.stop();
    });
    m_thread.join();
}

void ServerLoop::stopAccepting()
{
    asio::post(m_io, [this] {
        asio::error_code ignored;
        m_acceptor.close(ignored);
        m_acceptRetry.cancel();
    });
}

void ServerLoop::requestPass()
{
    if (m_passPending.exchange(true)) {
        return;
    }
    asio::post(m_io, [this] {
        m_passPending = false;
        m_work.pass();
        afterPass();
    });
}

void ServerLoop::watchAccept()
{
    ServerLog::log(LOGLEVEL_DEBUG, LogLines::kBeforeAccept);
    m_acceptor.async_wait(asio::socket_base::wait_read, [this](const asio::error_code& ec) {
        if (ec == asio::error::operation_aborted) {
            return;
        }
        acceptReady();
    });
}

void ServerLoop::acceptReady()
{
    for (int i = 0; i < kAcceptsPerTurn; ++i) {
        auto socket = std::make_unique<asio::ip::tcp::socket>(m_io);
        asio::error_code ec;
        m_acceptor.accept(*socket, ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) {
            break;
        }
        if (ec) {
            if (isTransientAcceptError(ec.value())) {
                ServerLog::log(LOGLEVEL_ERROR, std::string("ERROR on accept, retrying: ") + std::strerror(ec.value()));
                m_acceptRetry.expires_after(kAcceptRetryPause);
                m_acceptRetry.async_wait([this](const asio::error_code& waited) {
                    if (!waited) {
                        watchAccept();
                    }
                });
                return;
            }
            ServerLog::log(LOGLEVEL_DEBUG, LogLines::kAcceptError);
            m_acceptEnded = true;
            return;
        }
        asio::error_code ignored;
        socket->non_blocking(true, ignored);
        // Replies are whole messages queued by a pass and sent at its end: nothing to gain by
        // holding them back.
        socket->set_option(asio::ip::tcp::no_delay(true), ignored);
        // A fixed, small kernel buffer: what a slow reader cannot take backs up where the core
        // sees it and can drop chat for it, not by the megabyte in the kernel, where game
        // states would wait behind it.
        socket->set_option(asio::socket_base::send_buffer_size(kSendBufferBytes), ignored);
        m_work.accepted(std::move(socket));
    }
    watchAccept();
}

void ServerLoop::watchClients()
{
    m_clientPoll.async_wait(asio::posix::stream_descriptor::wait_read, [this](const asio::error_code& ec) {
        if (!ec) {
            clientsReady();
        }
    });
}

void ServerLoop::clientsReady()
{
    epoll_event events[kClientEventsPerLook];
    for (int look = 0; look < kClientLooksPerTurn; ++look) {
        const int n = epoll_wait(m_clientPollDescriptor, events, kClientEventsPerLook, 0);
        for (int i = 0; i < n; ++i) {
            const std::uint32_t what = events[i].events;
            const bool failed = (what & (EPOLLERR | EPOLLHUP)) != 0;
            const bool hungUp = failed || (what & EPOLLRDHUP) != 0;
            m_work.clientReady(events[i].data.u64, hungUp || (what & EPOLLIN) != 0, failed || (what & EPOLLOUT) != 0,
                               hungUp);
        }
        if (n < kClientEventsPerLook) {
            break;
        }
    }
    // Sockets still waiting in the set wake the loop again at once.
    watchClients();
}

void ServerLoop::afterPass()
{
    // The loop sleeps until the core's next timer, unless a socket or a request wakes it first.
    auto due = m_work.nextDue();
    if (Clock::isManual()) {
        due = std::min(due, std::chrono::steady_clock::now() + kManualClockLook);
    }
    if (m_tickArmed && m_tickDue <= due) {
        return;
    }
    m_tickDue = due;
    m_tickArmed = true;
    // Setting the expiry cancels a wait already pending; its handler sees the abort and leaves.
    m_tick.expires_at(due);
    m_tick.async_wait([this](const asio::error_code& ec) {
        if (ec) {
            return;
        }
        m_tickArmed = false;
        m_work.pass();
        afterPass();
    });
}
