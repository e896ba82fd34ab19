#pragma once

#include "net/ByteStream.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

// The game server's end of one WebSocket connection: the payloads of the binary messages the
// browser sent, in order, and one binary message out for every write. The web door's thread
// delivers what arrives and learns of writes and closes through the two callbacks it gave, which
// must only hand the work over to that thread; the server may read, write and close from its own.
class WebSocketStream : public ByteStream {
public:
    // What the door does for the stream: send one binary message, close the connection.
    using SendMessage = std::function<void(std::string)>;
    using CloseConnection = std::function<void()>;

    // Bytes that may wait for the server to read them. The browser sends a few small messages a
    // second; one that keeps sending while the server does not read is cut off.
    static constexpr std::size_t kMaxUnread = 65536;

    WebSocketStream(SendMessage send, CloseConnection closeConnection);
    ~WebSocketStream() override;

    IoResult read(char* out, std::size_t capacity, std::size_t& got) override;
    IoResult write(const char* bytes, std::size_t length) override;
    void close() override;
    void setWake(std::function<void()> wake) override;

    // Door side. A message's payload arrived: false, and nothing is kept, when it would leave
    // more than kMaxUnread bytes unread.
    bool deliver(const char* bytes, std::size_t length);
    // The connection ended: what arrived before can still be read, then Disconnected.
    void peerClosed();
    // The door is going away: the callbacks are dropped and the stream ends as at peerClosed.
    void detach();

private:
    void wake(std::unique_lock<std::mutex>& held);

    std::mutex m_lock;
    std::deque<char> m_unread;
    std::function<void()> m_wake;
    SendMessage m_send;
    CloseConnection m_closeConnection;
    // Either end closed: writes fail, reads end once m_unread is empty.
    bool m_closed = false;
};
