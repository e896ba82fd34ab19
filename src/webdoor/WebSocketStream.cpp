/*
 * Passes bytes between the door's thread and the game's through a queue under one lock. deliver()
 * fills the queue and wakes the reader, and read() drains it; write() and close() go out through
 * the door's callbacks. Once m_closed is set, by either side, it stays set.
 */
#include "webdoor/WebSocketStream.h"

#include <algorithm>
#include <utility>

WebSocketStream::WebSocketStream(SendMessage send, CloseConnection closeConnection)
    : m_send(std::move(send)), m_closeConnection(std::move(closeConnection))
{
}

WebSocketStream::~WebSocketStream() = default;

IoResult WebSocketStream::read(char* out, std::size_t capacity, std::size_t& got)
{
    std::lock_guard<std::mutex> hold(m_lock);
    got = std::min(capacity, m_unread.size());
    std::copy_n(m_unread.begin(), got, out);
    m_unread.erase(m_unread.begin(), m_unread.begin() + static_cast<std::ptrdiff_t>(got));
    if (got > 0) {
        return IoResult::Done;
    }
    // Looked at only when nothing was read, so bytes that came before the end are handed out
    // first.
    return m_closed ? IoResult::Disconnected : IoResult::NotReady;
}

IoResult WebSocketStream::write(const char* bytes, std::size_t length)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_closed) {
        return IoResult::Disconnected;
    }
    // Under the lock, so a detach cannot drop the callback while it runs; it only posts.
    if (length > 0) {
        m_send(std::string(bytes, length));
    }
    return IoResult::Done;
}

void WebSocketStream::close()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_closed) {
        return;
    }
    m_closed = true;
    // The server's own close throws away what is unread, unlike peerClosed(), and wakes nobody.
    m_unread.clear();
    m_closeConnection();
}

void WebSocketStream::setWake(std::function<void()> wake)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_wake = std::move(wake);
}

bool WebSocketStream::deliver(const char* bytes, std::size_t length)
{
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_closed) {
        // True although the bytes are dropped: false would make the door report a backlog.
        return true;
    }
    if (m_unread.size() + length > kMaxUnread) {
        return false;
    }
    m_unread.insert(m_unread.end(), bytes, bytes + length);
    wake(hold);
    return true;
}

void WebSocketStream::peerClosed()
{
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_closed) {
        return;
    }
    m_closed = true;
    wake(hold);
}

void WebSocketStream::detach()
{
    std::unique_lock<std::mutex> hold(m_lock);
    // Replaced even when already closed, so the stream keeps no reference to the door.
    m_send = [](std::string) {};
    m_closeConnection = [] {};
    if (!m_closed) {
        m_closed = true;
        wake(hold);
    }
}

// Returns with the lock released, so it must be the caller's last step.
void WebSocketStream::wake(std::unique_lock<std::mutex>& held)
{
    // Called without the lock: a wake may run a pass that reads at once.
    std::function<void()> wake = m_wake;
    held.unlock();
    if (wake) {
        wake();
    }
}
