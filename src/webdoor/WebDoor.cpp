/*
 * Runs one asio loop that accepts connections, answers plain requests through SiteFiles and turns
 * upgrades on "/play" into streams for the game. start() binds and prepares on the caller's
 * thread, then launches the loop. There accepted() counts a connection, serveHttp() or validate()
 * and opened() take its request, and terminated() takes it off the books. Browser messages go from
 * message() into the stream; the game's writes and closes are posted back to the loop for send()
 * and closeFromServer(). So the connection maps need no lock, and the port and count, read from
 * other threads, are atomic. stop() posts shutDown() and joins.
 */
#include "webdoor/PeerAddress.h"
#include "webdoor/WebDoor.h"

#include "util/ServerLog.h"
#include "webdoor/OriginCheck.h"
#include "webdoor/SiteFiles.h"
#include "webdoor/WebDoorLog.h"
#include "webdoor/WebSocketStream.h"

#include <websocketpp/config/asio_no_tls.hpp>
#include <websocketpp/server.hpp>

#include <atomic>
#include <fstream>
#include <map>
#include <set>
#include <thread>

namespace {

// One thread drives every connection, so nothing needs websocketpp's strands or locks.
struct DoorConfig : websocketpp::config::asio {
    typedef DoorConfig type;
    typedef websocketpp::config::asio base;

    // The site takes no uploads.
    static const size_t max_http_body_size = 4096;
    // A broken frame drops the connection at once: nothing a browser sends, so nothing to tell it.
    static const bool drop_on_protocol_error = true;

    struct transport_config : public base::transport_config {
        static bool const enable_multithreading = false;
    };
    // Must be named again here: the one inherited from the base is built on the base's
    // transport_config, so the multithreading setting above would have no effect.
    typedef websocketpp::transport::asio::endpoint<transport_config> transport_type;
};

using Server = websocketpp::server<DoorConfig>;
using Connection = Server::connection_ptr;
using Handle = websocketpp::connection_hdl;

// What may wait for a browser that does not take its messages: about what a TCP client's queue
// and kernel buffer hold. Beyond it the browser is cut off, as a TCP client would be.
constexpr std::size_t kMaxUnsent = 65536;
// As on the game port: a small kernel buffer, so what a slow browser cannot take backs up here,
// where it is counted, not by the megabyte in the kernel.
constexpr int kSendBufferBytes = 16384;
// Long enough to keep a lasting accept error from filling the log: at most about ten lines a
// second.
constexpr std::chrono::milliseconds kAcceptRetryPause{100};
constexpr std::chrono::milliseconds kStopGrace{1000};
constexpr const char* kPlayPath = "/play";

// The kernel cuts a listen backlog down to somaxconn, so asking for that very value gets the
// longest queue allowed. When the file cannot be read or holds no positive number, the
// compile-time SOMAXCONN serves.
int systemListenBacklog()
{
    std::ifstream file("/proc/sys/net/core/somaxconn");
    int value = 0;
    return file >> value && value > 0 ? value : SOMAXCONN;
}

// Cuts at the first "?" or "#": "/play?x=1" gives "/play". With neither, find_first_of gives npos
// and substr keeps the whole target. Nothing is percent-decoded, so "/%70lay" is not the play
// path.
std::string pathOf(const std::string& target)
{
    return target.substr(0, target.find_first_of("?#"));
}

} // namespace

struct WebDoor::Impl {
    // origins and site read the member settings, since s has been moved from by then. This works
    // because settings is declared before them, as io is before acceptRetry; keep that order.
    Impl(WebDoorSettings s, Adopt a)
        : settings(std::move(s)), adopt(std::move(a)), origins(settings.allowedOrigins), site(settings.root),
          acceptRetry(io)
    {
    }

    void acceptNext();
    void accepted(const Connection& connection, const websocketpp::lib::error_code& ec);
    void serveHttp(Handle handle);
    bool validate(Handle handle);
    void opened(Handle handle);
    void message(Handle handle, const Server::message_ptr& message);
    void closed(Handle handle);
    void terminated(const Connection& connection);
    void send(const Handle& handle, const std::string& bytes);
    void closeFromServer(const Handle& handle);
    void shutDown();

    WebDoorSettings settings;
    // Runs on the loop's thread from opened(), so while it works no other connection is served.
    Adopt adopt;
    OriginCheck origins;
    SiteFiles site;
    // Declared before the endpoint: the endpoint's acceptor goes first, and the connections that
    // pending work still holds go with the context.
    asio::io_context io;
    Server server;
    // The pause after a failed accept, and the grace given to open connections at stop.
    asio::steady_timer acceptRetry;
    std::thread thread;
    // Atomic because port() may be asked from any thread.
    std::atomic<int> boundPort{-1};
    // Changed on the loop's thread alone and kept equal to the size of live; atomic for
    // openConnections().
    std::atomic<int> open{0};
    // Every connection accepted and not yet ended.
    std::set<Handle, std::owner_less<Handle>> live;
    // stop() was asked: the loop ends once the last connection is gone.
    bool stopping = false;
    // The stream of every WebSocket let in, until its connection ends.
    std::map<Handle, std::shared_ptr<WebSocketStream>, std::owner_less<Handle>> streams;
};

// Keeps one accept pending. accepted() calls this again after each connection, let in or refused,
// and after the pause that follows a failure; without that call the door would take no more
// browsers.
void WebDoor::Impl::acceptNext()
{
    websocketpp::lib::error_code ec;
    Connection connection = server.get_connection();
    if (!connection) {
        return;
    }
    server.async_accept(connection, [this, connection](const websocketpp::lib::error_code& accepted) {
        this->accepted(connection, accepted);
    }, ec);
    // The accept was not begun, so its handler will not run and the unused connection is ended
    // here.
    if (ec) {
        connection->terminate(websocketpp::lib::error_code());
    }
}

void WebDoor::Impl::accepted(const Connection& connection, const websocketpp::lib::error_code& ec)
{
    if (ec) {
        connection->terminate(ec);
        // Listening has ended, as in shutDown(): no retry, or the timer would go on accepting for
        // a door that is closing.
        if (ec == websocketpp::error::operation_canceled || !server.is_listening()) {
            return;
        }
        // Out of descriptors and the like: rest a moment instead of spinning on the error.
        ServerLog::log(LOGLEVEL_ERROR, WebDoorLog::kAcceptRetry + ec.message());
        acceptRetry.expires_after(kAcceptRetryPause);
        acceptRetry.async_wait([this](const asio::error_code& waited) {
            // Cancelling the timer calls this with an error, which is how shutDown() calls off a
            // waiting retry.
            if (!waited) {
                acceptNext();
            }
        });
        return;
    }
    // Counted before the limit is checked, and the termination handler is set at once, so that
    // each ++open is matched by the --open in terminated(). With a limit of 1024, the next
    // connection makes 1025, is refused, and its end brings the count back to 1024. A failed
    // accept returned above and is never counted.
    ++open;
    live.insert(connection->get_handle());
    connection->set_termination_handler([this](const Connection& ended) { terminated(ended); });
    if (open > settings.maxConnections) {
        ServerLog::log(LOGLEVEL_INFO, WebDoorLog::kRefusedFull);
        connection->terminate(websocketpp::lib::error_code());
    } else {
        // A socket option that cannot be set is no reason to turn the browser away; the connection
        // just runs with the system's value.
        asio::error_code ignored;
        connection->get_raw_socket().set_option(asio::ip::tcp::no_delay(true), ignored);
        connection->get_raw_socket().set_option(asio::socket_base::send_buffer_size(kSendBufferBytes), ignored);
        connection->set_max_message_size(settings.maxMessage);
        connection->set_open_handshake_timeout(settings.requestTimeLimit.count());
        connection->start();
    }
    acceptNext();
}

// Answers a request that is not a WebSocket upgrade. websocketpp sends the response after this
// handler returns, so everything is set on the connection and nothing is written here.
void WebDoor::Impl::serveHttp(Handle handle)
{
    websocketpp::lib::error_code ec;
    Connection connection = server.get_con_from_hdl(handle, ec);
    if (ec) {
        return;
    }
    const auto& request = connection->get_request();
    // A plain request for the play path gets 426 and never reaches the site, so a file named
    // "play" there could not be fetched.
    if (pathOf(request.get_uri()) == kPlayPath) {
        connection->set_status(websocketpp::http::status_code::upgrade_required);
        connection->replace_header("Upgrade", "websocket");
        connection->set_body("WebSocket only\n");
        return;
    }
    SiteRequest asked{request.get_method(), request.get_uri(), request.get_header("Accept-Encoding"),
                      request.get_header("If-None-Match")};
    SiteResponse answer = site.answer(asked);
    connection->set_status(static_cast<websocketpp::http::status_code::value>(answer.status));
    for (const auto& [name, value] : answer.headers) {
        connection->replace_header(name, value);
    }
    connection->set_body(answer.body);
    // After set_body, which fits Content-Length to the body it is given. For a HEAD of a 5000-byte
    // file the body is empty, yet the header must say 5000. A 304 carries no content and goes
    // without the length.
    if (answer.status != 304) {
        connection->replace_header("Content-Length", std::to_string(answer.contentLength));
    }
}

// Decides on an upgrade before the handshake is answered. False refuses it with the status set
// here; true lets it go on to opened().
bool WebDoor::Impl::validate(Handle handle)
{
    websocketpp::lib::error_code ec;
    Connection connection = server.get_con_from_hdl(handle, ec);
    if (ec) {
        return false;
    }
    if (pathOf(connection->get_request().get_uri()) != kPlayPath) {
        connection->set_status(websocketpp::http::status_code::not_found);
        return false;
    }
    if (!origins.allows(connection->get_request_header("Origin"), connection->get_request_header("Host"))) {
        ServerLog::log(LOGLEVEL_INFO, WebDoorLog::kRefusedOrigin);
        connection->set_status(websocketpp::http::status_code::forbidden);
        return false;
    }
    return true;
}

// Makes the stream for a finished handshake and hands it to the game. Both callbacks only post,
// because the game may call them from its own thread while the connection belongs to the loop.
// They hold the handle, a weak pointer, so a stream the game keeps does not keep the connection
// alive.
void WebDoor::Impl::opened(Handle handle)
{
    auto stream = std::make_shared<WebSocketStream>(
        [this, handle](std::string bytes) {
            asio::post(io, [this, handle, bytes = std::move(bytes)] { send(handle, bytes); });
        },
        [this, handle] { asio::post(io, [this, handle] { closeFromServer(handle); }); });
    // Entered before adopt, so the stream is already on the books, for terminated() to end, when
    // the game gets it.
    streams[handle] = stream;
    std::string address;
    websocketpp::lib::error_code ec;
    if (Connection connection = server.get_con_from_hdl(handle, ec); !ec) {
        asio::error_code gone;
        const auto peer = connection->get_raw_socket().remote_endpoint(gone);
        // A peer that has already gone has no remote endpoint; the stream is still handed over,
        // with an empty address.
        address = gone ? std::string() : peerAddressText(peer.address());
    }
    adopt(stream, address);
}

void WebDoor::Impl::message(Handle handle, const Server::message_ptr& message)
{
    auto found = streams.find(handle);
    websocketpp::lib::error_code ec;
    Connection connection = server.get_con_from_hdl(handle, ec);
    if (found == streams.end() || ec) {
        return;
    }
    if (message->get_opcode() != websocketpp::frame::opcode::binary) {
        ServerLog::log(LOGLEVEL_ERROR, WebDoorLog::kTextFrame);
        connection->close(websocketpp::close::status::unsupported_data, "binary messages only", ec);
        return;
    }
    const std::string& payload = message->get_payload();
    // False means the game has left too much unread. Closing is the only honest answer: dropping
    // this one message would leave a gap in the protocol bytes.
    if (!found->second->deliver(payload.data(), payload.size())) {
        ServerLog::log(LOGLEVEL_ERROR, WebDoorLog::kInputBacklog);
        connection->close(websocketpp::close::status::policy_violation, "input not read", ec);
    }
}

// Only logs why a WebSocket ended. The stream and the count are left to terminated(), which also
// runs for connections that never became WebSockets.
void WebDoor::Impl::closed(Handle handle)
{
    websocketpp::lib::error_code ec;
    Connection connection = server.get_con_from_hdl(handle, ec);
    if (ec) {
        return;
    }
    const websocketpp::lib::error_code why = connection->get_ec();
    // Tested first, since this error belongs to the processor category too and would otherwise be
    // logged as a malformed frame.
    if (why == websocketpp::processor::error::message_too_big) {
        ServerLog::log(LOGLEVEL_ERROR, WebDoorLog::kTooBig);
    } else if (why && why.category() == websocketpp::processor::error::get_processor_category()) {
        ServerLog::log(LOGLEVEL_ERROR, WebDoorLog::kMalformed + why.message());
    }
}

void WebDoor::Impl::terminated(const Connection& connection)
{
    --open;
    live.erase(connection->get_handle());
    auto found = streams.find(connection->get_handle());
    // Plain requests and refused upgrades have no stream, nor has any WebSocket once shutDown()
    // has cleared the map.
    if (found != streams.end()) {
        found->second->peerClosed();
        streams.erase(found);
    }
    if (stopping && open == 0) {
        io.stop();
    }
}

void WebDoor::Impl::send(const Handle& handle, const std::string& bytes)
{
    websocketpp::lib::error_code ec;
    Connection connection = server.get_con_from_hdl(handle, ec);
    // The write was posted earlier, and the connection may have begun to close since; its bytes
    // are then dropped.
    if (ec || connection->get_state() != websocketpp::session::state::open) {
        return;
    }
    // With 60000 bytes waiting, a write of 5536 still fits and one of 5537 closes the connection.
    // The write that does not fit is not sent, as part of the byte stream would be missing after
    // it.
    if (connection->get_buffered_amount() + bytes.size() > kMaxUnsent) {
        ServerLog::log(LOGLEVEL_ERROR, WebDoorLog::kOutputBacklog);
        connection->close(websocketpp::close::status::policy_violation, "output not taken", ec);
        return;
    }
    connection->send(bytes, websocketpp::frame::opcode::binary);
}

void WebDoor::Impl::closeFromServer(const Handle& handle)
{
    websocketpp::lib::error_code ec;
    Connection connection = server.get_con_from_hdl(handle, ec);
    if (!ec && connection->get_state() == websocketpp::session::state::open) {
        connection->close(websocketpp::close::status::normal, "", ec);
    }
}

// Runs on the loop's thread, posted by stop(). New connections are shut out first, so that the
// count can only fall to zero and terminated() can end the loop.
void WebDoor::Impl::shutDown()
{
    websocketpp::lib::error_code ec;
    server.stop_listening(ec);
    acceptRetry.cancel();
    stopping = true;
    for (auto& [handle, stream] : streams) {
        // Before the close and before the map is cleared: the game may keep the stream longer than
        // the door lives, and its callbacks point into this Impl.
        stream->detach();
        Connection connection = server.get_con_from_hdl(handle, ec);
        if (!ec) {
            connection->close(websocketpp::close::status::going_away, "server stopping", ec);
        }
    }
    streams.clear();
    if (open == 0) {
        io.stop();
        return;
    }
    // The browsers get a moment to answer the close; whatever is still open then is cut.
    acceptRetry.expires_after(kStopGrace);
    acceptRetry.async_wait([this](const asio::error_code&) {
        // A copy, because terminate can lead to terminated(), which erases from live during the
        // walk. live also holds plain HTTP connections, which got no close above.
        const std::set<Handle, std::owner_less<Handle>> left = live;
        for (const Handle& handle : left) {
            websocketpp::lib::error_code ignored;
            if (Connection connection = server.get_con_from_hdl(handle, ignored)) {
                connection->terminate(websocketpp::lib::error_code());
            }
        }
        io.stop();
    });
}

// Sets everything up but opens nothing. The handlers must be in place before start(), since
// websocketpp copies them into each connection as it is made. They may hold a reference to the
// Impl because it stays at one address for the door's whole life.
WebDoor::WebDoor(WebDoorSettings settings, Adopt adopt)
    : m_impl(std::make_unique<Impl>(std::move(settings), std::move(adopt)))
{
    Impl& d = *m_impl;
    d.server.clear_access_channels(websocketpp::log::alevel::all);
    d.server.clear_error_channels(websocketpp::log::elevel::all);
    d.server.init_asio(&d.io);
    d.server.set_user_agent("cribbage-server");
    // Lets a restarted server bind the port while old connections on it are still in TIME_WAIT.
    d.server.set_reuse_addr(true);
    d.server.set_listen_backlog(systemListenBacklog());
    d.server.set_http_handler([&d](Handle h) { d.serveHttp(h); });
    d.server.set_validate_handler([&d](Handle h) { return d.validate(h); });
    d.server.set_open_handler([&d](Handle h) { d.opened(h); });
    d.server.set_message_handler([&d](Handle h, Server::message_ptr m) { d.message(h, m); });
    d.server.set_close_handler([&d](Handle h) { d.closed(h); });
}

WebDoor::~WebDoor()
{
    stop();
}

bool WebDoor::start()
{
    Impl& d = *m_impl;
    websocketpp::lib::error_code ec;
    asio::error_code parsed;
    const asio::ip::address address = asio::ip::make_address(d.settings.address, parsed);
    if (!parsed) {
        d.server.listen(asio::ip::tcp::endpoint(address, static_cast<unsigned short>(d.settings.port)), ec);
    }
    asio::error_code local;
    // The endpoint is asked for rather than taken from the settings, because with port 0 the
    // system picks the port.
    const auto endpoint = parsed || ec ? asio::ip::tcp::endpoint() : d.server.get_local_endpoint(local);
    if (parsed || ec || local) {
        ServerLog::log(LOGLEVEL_ERROR, WebDoorLog::kBindFailed);
        const std::string reason = parsed ? "not an IPv4 or IPv6 address" : ec ? ec.message() : local.message();
        ServerLog::log(LOGLEVEL_ERROR, "Web port cannot listen on " + d.settings.address + " port " +
                                           std::to_string(d.settings.port) + ": " + reason);
        return false;
    }
    d.boundPort = endpoint.port();
    if (!d.site.found()) {
        ServerLog::log(LOGLEVEL_ERROR, WebDoorLog::kNoSite + d.settings.root);
    }
    // Done before the thread exists, so SiteFiles is still used by one thread at a time.
    d.site.prepare();
    ServerLog::log(LOGLEVEL_INFO, WebDoorLog::kListening + std::to_string(endpoint.port()));
    // Queued before the loop runs: without pending work io.run() would return at once and the
    // thread would end.
    d.acceptNext();
    try {
        d.thread = std::thread([&d] { d.io.run(); });
    } catch (const std::system_error&) {
        d.server.stop_listening(ec);
        return false;
    }
    return true;
}

// Does nothing when the thread is not running, so a second call, or the destructor after a stop,
// is harmless. It waits for the loop to end, up to the grace for open connections, and must not be
// called from the door's own thread, for instance inside adopt, as a thread cannot join itself.
void WebDoor::stop()
{
    Impl& d = *m_impl;
    if (!d.thread.joinable()) {
        return;
    }
    asio::post(d.io, [&d] { d.shutDown(); });
    d.thread.join();
    d.boundPort = -1;
}

int WebDoor::port() const
{
    return m_impl->boundPort;
}

int WebDoor::openConnections() const
{
    return m_impl->open;
}
