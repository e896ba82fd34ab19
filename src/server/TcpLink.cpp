#include "server/TcpLink.h"

#include <array>
#include <span>

namespace {

// The most pieces handed to one send: a pass rarely queues more for one client.
constexpr int kMaxSendPieces = 32;

} // namespace

TcpLink::TcpLink(std::unique_ptr<Socket> socket, std::function<void(bool writable)> ready)
    : m_socket(std::move(socket)), m_ready(std::move(ready))
{
}

TcpLink::~TcpLink()
{
    asio::error_code ignored;
    m_socket->shutdown(Socket::shutdown_both, ignored);
    m_socket->close(ignored);
}

IoResult TcpLink::receive(std::string& input, std::size_t room, std::span<char> scratch)
{
    bool any = false;
    while (room > 0) {
        const std::size_t want = std::min(scratch.size(), room);
        asio::error_code ec;
        const std::size_t n = m_socket->read_some(asio::buffer(scratch.data(), want), ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) {
            return any ? IoResult::Done : IoResult::NotReady;
        }
        if (ec == asio::error::eof) {
            return IoResult::Disconnected;
        }
        if (ec) {
            return IoResult::Error;
        }
        input.append(scratch.data(), n);
        room -= n;
        any = true;
        if (n < want) {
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
        std::array<asio::const_buffer, kMaxSendPieces> buffers;
        std::size_t offered = 0;
        for (int i = 0; i < pieces; ++i) {
            buffers[static_cast<std::size_t>(i)] = asio::buffer(data[i], lengths[i]);
            offered += lengths[i];
        }
        asio::error_code ec;
        const std::size_t n =
            m_socket->write_some(std::span<const asio::const_buffer>(buffers.data(), static_cast<std::size_t>(pieces)), ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) {
            return sent > 0 ? IoResult::Partial : IoResult::NotReady;
        }
        if (ec == asio::error::broken_pipe || ec == asio::error::connection_reset || ec == asio::error::eof) {
            return IoResult::Disconnected;
        }
        if (ec) {
            return IoResult::Error;
        }
        output.consume(n);
        sent += n;
        if (n < offered) {
            return IoResult::Partial;
        }
    }
    return IoResult::Done;
}

void TcpLink::watchRead()
{
    m_socket->async_wait(asio::socket_base::wait_read, [ready = m_ready](const asio::error_code& ec) {
        if (ec != asio::error::operation_aborted) {
            ready(false);
        }
    });
}

void TcpLink::watchWrite()
{
    m_socket->async_wait(asio::socket_base::wait_write, [ready = m_ready](const asio::error_code& ec) {
        if (ec != asio::error::operation_aborted) {
            ready(true);
        }
    });
}
