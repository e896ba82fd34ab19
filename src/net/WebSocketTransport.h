#pragma once

// The browser's way to the game server: a WebSocket to the server's "/play", carrying the same
// protocol bytes as the TCP port in binary frames. Browser builds only.
#ifdef __EMSCRIPTEN__

#include "net/Transport.h"

#include <emscripten/websocket.h>

#include <chrono>
#include <string>
#include <vector>

class WebSocketTransport : public Transport {
public:
    // `url` as ws://host[:port]/play or wss://...; opening gives up after `openTimeout`.
    explicit WebSocketTransport(std::string url, std::chrono::milliseconds openTimeout = std::chrono::seconds(5));
    ~WebSocketTransport() override;
    WebSocketTransport(const WebSocketTransport&) = delete;
    WebSocketTransport& operator=(const WebSocketTransport&) = delete;

    // The server that served the page, at "/play": wss:// on an https:// page, ws:// otherwise.
    static std::string urlForPage();

    IoResult open() override;
    void queue(const char* bytes, std::size_t length) override;
    IoResult poll(std::vector<char>& received) override;
    void close() override;

    // Bytes handed to the browser and not yet sent by it above which poll holds the queue back.
    static constexpr unsigned long long kMaxBuffered = 256 * 1024;

private:
    enum class State { Idle, Connecting, Open, Closed, Failed };

    static EM_BOOL onOpen(int type, const EmscriptenWebSocketOpenEvent* event, void* self);
    static EM_BOOL onMessage(int type, const EmscriptenWebSocketMessageEvent* event, void* self);
    static EM_BOOL onError(int type, const EmscriptenWebSocketErrorEvent* event, void* self);
    static EM_BOOL onClose(int type, const EmscriptenWebSocketCloseEvent* event, void* self);
    void release();

    std::string m_url;
    std::chrono::milliseconds m_openTimeout;
    std::chrono::steady_clock::time_point m_openDeadline;
    EMSCRIPTEN_WEBSOCKET_T m_socket = 0;
    State m_state = State::Idle;
    // What arrived since the last poll, and what waits to go out.
    std::vector<char> m_inbox;
    std::vector<char> m_outbox;
};

#endif
