/*
 * Moves bytes between one non-blocking socket and two buffers: receive appends to the unhandled
 * input, which the owner reads and gives back through consumeInput, and flush drains the output
 * queue. Both go on until the socket would block, a short transfer shows it has no more to give or
 * take, or there is nothing left to do. Bytes moved are also counted in the server metrics.
 */
#include "server/ClientConnection.h"

#include "server/ServerMetrics.h"
#include "util/ServerLog.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace {

// The most pieces handed to one send: a pass rarely queues more for one client.
constexpr int kMaxSendPieces = 32;

} // namespace

ClientConnection::ClientConnection(int id, std::uint64_t serial, std::unique_ptr<Socket> socket)
    : id(id), serial(serial), m_socket(std::move(socket))
{
}

ClientConnection::~ClientConnection()
{
    if (m_socket) {
        ServerLog::log(LOGLEVEL_DEBUG, "closing socket\n");
        asio::error_code ignored;
        // The peer may have closed first, so a failure here is expected and changes nothing.
        m_socket->shutdown(Socket::shutdown_both, ignored);
        m_socket->close(ignored);
    }
}

IoResult ClientConnection::receive(char* scratch, std::size_t scratchSize)
{
    if (!m_socket) {
        return IoResult::NotReady;
    }
    bool any = false;
    while (!inputFull()) {
        // Keeps the input within kMaxInput: with 16000 bytes unhandled, at most 384 more are read,
        // however large the scratch buffer is.
        const std::size_t room = std::min(scratchSize, kMaxInput - inputSize());
        asio::error_code ec;
        const std::size_t n = m_socket->read_some(asio::buffer(scratch, room), ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) {
            return any ? IoResult::Done : IoResult::NotReady;
        }
        if (ec == asio::error::eof) {
            return IoResult::Disconnected;
        }
        if (ec) {
            return IoResult::Error;
        }
        appendInput(scratch, n);
        ServerMetrics::instance().bytesIn(n);
        any = true;
        // A short read means the socket is drained for now, which saves a call that would only
        // report would_block.
        if (n < room) {
            break;
        }
    }
    return IoResult::Done;
}

IoResult ClientConnection::flush()
{
    if (!m_socket) {
        return IoResult::NotReady;
    }
    bool any = false;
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
        const std::size_t sent =
            m_socket->write_some(std::span<const asio::const_buffer>(buffers.data(), static_cast<std::size_t>(pieces)), ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) {
            return any ? IoResult::Partial : IoResult::NotReady;
        }
        if (ec == asio::error::broken_pipe || ec == asio::error::connection_reset || ec == asio::error::eof) {
            return IoResult::Disconnected;
        }
        if (ec) {
            return IoResult::Error;
        }
        // Only what the socket took leaves the queue, so the next flush goes on from the first
        // unsent byte.
        output.consume(sent);
        ServerMetrics::instance().bytesOut(sent);
        any = any || sent > 0;
        if (sent < offered) {
            return IoResult::Partial;
        }
    }
    return IoResult::Done;
}

void ClientConnection::appendInput(const char* bytes, std::size_t length)
{
    m_input.append(bytes, length);
}

void ClientConnection::consumeInput(std::size_t length)
{
    // The length must not exceed inputSize(), or the unsigned subtraction there would wrap.
    m_inputStart += length;
    if (m_inputStart == m_input.size()) {
        // Gives the memory back once a large message is through; an idle client holds none.
        if (m_input.capacity() > 256) {
            std::string().swap(m_input);
        } else {
            m_input.clear();
        }
        m_inputStart = 0;
    } else if (m_inputStart > 4096) {
        // Erasing shifts the remaining bytes, so small handled stretches are only skipped over
        // until more than 4096 have gathered.
        m_input.erase(0, m_inputStart);
        m_inputStart = 0;
    }
}
