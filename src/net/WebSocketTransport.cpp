/*
 * Connects to a server through the browser's WebSocket, in Emscripten builds only. The browser
 * reports events through static callbacks, which find the object by the pointer given at
 * registration and change m_state or fill m_inbox. open and poll just look at that state, so
 * control must go back to the browser between calls for anything to progress. Outgoing bytes
 * gather in m_outbox until the socket is open.
 */
#include "net/WebSocketTransport.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <cstdio>
#include <utility>

WebSocketTransport::WebSocketTransport(std::string url, std::chrono::milliseconds openTimeout)
    : m_url(std::move(url)), m_openTimeout(openTimeout)
{
}

WebSocketTransport::~WebSocketTransport()
{
    close();
}

// Builds the address from the page's own host and port. A page on https gets wss, since browsers
// refuse a plain WebSocket from a secure page.
std::string WebSocketTransport::urlForPage()
{
    char url[1024] = "";
    EM_ASM(
        {
            const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
            stringToUTF8(scheme + location.host + '/play', $0, $1);
        },
        url, sizeof url);
    return url;
}

IoResult WebSocketTransport::open()
{
    switch (m_state) {
    case State::Idle: {
        EmscriptenWebSocketCreateAttributes attributes;
        emscripten_websocket_init_create_attributes(&attributes);
        attributes.url = m_url.c_str();
        const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
        if (socket <= 0) {
            std::printf("WebSocketTransport: cannot open %s\n", m_url.c_str());
            m_state = State::Failed;
            return IoResult::Error;
        }
        m_socket = socket;
        // Registered before control returns to the browser, so no event is missed. Each callback
        // holds a bare `this`, so the object must stay in place until release() has dropped them.
        emscripten_websocket_set_onopen_callback(m_socket, this, &WebSocketTransport::onOpen);
        emscripten_websocket_set_onmessage_callback(m_socket, this, &WebSocketTransport::onMessage);
        emscripten_websocket_set_onerror_callback(m_socket, this, &WebSocketTransport::onError);
        emscripten_websocket_set_onclose_callback(m_socket, this, &WebSocketTransport::onClose);
        m_state = State::Connecting;
        m_openDeadline = std::chrono::steady_clock::now() + m_openTimeout;
        return IoResult::NotReady;
    }
    case State::Connecting:
        // onOpen moves the state on by itself, so reaching this case means that no open event has
        // come yet.
        if (std::chrono::steady_clock::now() >= m_openDeadline) {
            release();
            m_state = State::Failed;
            return IoResult::Error;
        }
        return IoResult::NotReady;
    case State::Open:
        return IoResult::Done;
    case State::Closed:
    case State::Failed:
        return IoResult::Error;
    }
    return IoResult::Error;
}

void WebSocketTransport::queue(const char* bytes, std::size_t length)
{
    m_outbox.insert(m_outbox.end(), bytes, bytes + length);
}

IoResult WebSocketTransport::poll(std::vector<char>& received)
{
    // Input is handed over in every state, before any result is chosen.
    const bool arrived = !m_inbox.empty();
    if (arrived) {
        received.insert(received.end(), m_inbox.begin(), m_inbox.end());
        m_inbox.clear();
    }
    // Whatever came before the close is handed over first; the end is told at the next poll.
    if (m_state == State::Closed || m_state == State::Failed) {
        // If 10 bytes came and then the close, this poll delivers them with Partial; the next
        // finds the inbox empty and returns Disconnected.
        if (arrived) {
            return IoResult::Partial;
        }
        return m_state == State::Closed ? IoResult::Disconnected : IoResult::Error;
    }
    // An empty queue is Done even when nothing arrived or the socket is still connecting; bytes
    // queued before the open simply wait.
    if (m_state != State::Open || m_outbox.empty()) {
        return m_outbox.empty() ? IoResult::Done : (arrived ? IoResult::Partial : IoResult::NotReady);
    }
    unsigned long long buffered = 0;
    // Counts what the browser has accepted but not yet sent. Above kMaxBuffered the queue stays
    // here, so a slow connection doesn't pile up ever more data in the browser.
    emscripten_websocket_get_buffered_amount(m_socket, &buffered);
    if (buffered > kMaxBuffered) {
        return arrived ? IoResult::Partial : IoResult::NotReady;
    }
    // The whole queue goes as one binary frame; the server reads frames as a byte stream.
    if (emscripten_websocket_send_binary(m_socket, m_outbox.data(), static_cast<uint32_t>(m_outbox.size())) !=
        EMSCRIPTEN_RESULT_SUCCESS) {
        // Released before the state is set, so no later close event can turn Failed into something
        // else.
        release();
        m_state = State::Failed;
        return IoResult::Error;
    }
    m_outbox.clear();
    return IoResult::Done;
}

// An unopened transport stays Idle and can still be opened; any other state, Failed included,
// becomes Closed. m_inbox is left alone, so a later poll still delivers what had arrived.
void WebSocketTransport::close()
{
    release();
    if (m_state != State::Idle) {
        m_state = State::Closed;
    }
    m_outbox.clear();
}

// Leaves m_state to the caller, as the same clean-up serves both a close and a failure. Zeroing
// the handle makes a second call do nothing.
void WebSocketTransport::release()
{
    if (m_socket > 0) {
        // Deleting the handle also drops its callbacks, so none reaches this object afterwards.
        emscripten_websocket_close(m_socket, 1000, nullptr);
        emscripten_websocket_delete(m_socket);
        m_socket = 0;
    }
}

EM_BOOL WebSocketTransport::onOpen(int, const EmscriptenWebSocketOpenEvent*, void* self)
{
    auto* transport = static_cast<WebSocketTransport*>(self);
    if (transport->m_state == State::Connecting) {
        transport->m_state = State::Open;
    }
    return EM_TRUE;
}

// Copies the bytes into m_inbox, because the event's data lasts only for this call. Frames are
// joined without a mark between them, so the reader must find the message borders itself.
EM_BOOL WebSocketTransport::onMessage(int, const EmscriptenWebSocketMessageEvent* event, void* self)
{
    auto* transport = static_cast<WebSocketTransport*>(self);
    if (event->isText) {
        // The game speaks binary frames only: a text frame is a broken server.
        std::printf("WebSocketTransport: a text frame from %s; closing\n", transport->m_url.c_str());
        transport->release();
        transport->m_state = State::Failed;
        return EM_TRUE;
    }
    const auto* bytes = reinterpret_cast<const char*>(event->data);
    transport->m_inbox.insert(transport->m_inbox.end(), bytes, bytes + event->numBytes);
    return EM_TRUE;
}

// An error is final: the handle goes, and once the inbox is empty poll reports Error.
EM_BOOL WebSocketTransport::onError(int, const EmscriptenWebSocketErrorEvent*, void* self)
{
    auto* transport = static_cast<WebSocketTransport*>(self);
    transport->release();
    transport->m_state = State::Failed;
    return EM_TRUE;
}

EM_BOOL WebSocketTransport::onClose(int, const EmscriptenWebSocketCloseEvent*, void* self)
{
    auto* transport = static_cast<WebSocketTransport*>(self);
    // Decides what poll reports once the inbox is empty: Disconnected after an open connection,
    // Error otherwise.
    const bool wasOpen = transport->m_state == State::Open;
    transport->release();
    // A close before the connection opened is a failure to connect.
    transport->m_state = wasOpen ? State::Closed : State::Failed;
    return EM_TRUE;
}

#endif
