#pragma once

#include "net/ByteStream.h"
#include "net/RfbProtocol.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

struct WebDoorSettings {
    // Where it listens: an IPv4 or IPv6 address; port 0 takes a free port (see WebDoor::port).
    std::string address = "0.0.0.0";
    int port = 0;
    // The browser site's folder.
    std::string root;
    // web_allowed_origins: pages elsewhere that may open the WebSocket (OriginCheck).
    std::string allowedOrigins;
    // The largest message a browser may send in one WebSocket message.
    std::size_t maxMessage = rfbMaxMessageSize;
    // Connections the door holds at once, before and after their upgrade.
    int maxConnections = 1024;
    // How long a connection may take to send its request (and, for a file, to take the answer).
    std::chrono::milliseconds requestTimeLimit{30000};
};

// The web port of the stand-alone server: it serves the browser site and, at "/play", the
// WebSocket through which the page plays. Each WebSocket let in is handed over as a ByteStream
// carrying the game's protocol bytes: the payload of each binary message in, one binary message
// for each write out. Text messages, messages over the largest message and broken frames close
// the connection with a level-1 log line; an upgrade from a page that is not the site's own (or
// listed) is refused with 403.
//
// The door runs on one thread of its own, however many browsers are connected: a slow browser
// costs memory for what waits for it, never a thread, and never holds up the game's loop.
class WebDoor {
public:
    // Called on the door's thread for every WebSocket let in, with its peer's address, by which
    // the game counts it.
    using Adopt = std::function<void(std::shared_ptr<ByteStream>, const std::string& address)>;

    WebDoor(WebDoorSettings settings, Adopt adopt);
    // Stops it if it runs; every stream handed over ends (Disconnected).
    ~WebDoor();
    WebDoor(const WebDoor&) = delete;
    WebDoor& operator=(const WebDoor&) = delete;

    // Opens the port and starts the thread; false, logged, when the port cannot be bound.
    bool start();
    void stop();
    // The bound port, or -1.
    int port() const;
    // Connections open now, of every kind.
    int openConnections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
