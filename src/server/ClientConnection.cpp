/*
 * Buffers a client's unhandled input: receive() appends at the back, consumeInput() advances a
 * start offset and compacts only now and then, so a pointer from input() must not be kept across
 * either call.
 */
#include "server/ClientConnection.h"

#include <utility>

ClientConnection::ClientConnection(int id, std::uint64_t serial, std::unique_ptr<ClientLink> link)
    : id(id), serial(serial), m_link(std::move(link))
{
}

IoResult ClientConnection::receive(std::span<char> scratch)
{
    if (inputFull()) {
        return IoResult::Done;
    }
    return m_link->receive(m_input, kMaxInput - inputSize(), scratch);
}

void ClientConnection::consumeInput(std::size_t length)
{
    // length must not exceed inputSize(), or left wraps around.
    m_inputStart += length;
    const std::size_t left = m_input.size() - m_inputStart;
    if (left == 0) {
        m_inputStart = 0;
        if (m_input.capacity() > kKeptInputCapacity) {
            // clear() may keep the capacity; the swap lets it go.
            std::string().swap(m_input);
        } else {
            m_input.clear();
        }
    } else if (m_input.capacity() > kKeptInputCapacity && left <= kKeptInputCapacity / 2) {
        // A client that stops in the middle of a message after a burst keeps only that part.
        std::string rest(input(), left);
        rest.reserve(kKeptInputCapacity / 2);
        m_input.swap(rest);
        m_inputStart = 0;
    } else if (m_inputStart > 4096) {
        // Erasing moves the unhandled bytes, so it waits for more than 4096 handled ones.
        m_input.erase(0, m_inputStart);
        m_inputStart = 0;
    }
}
