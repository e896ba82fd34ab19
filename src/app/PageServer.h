#pragma once

// The app's own server in a browser page, which has no ports and no threads: the lobby on stream
// clients, run on the page's clock, that the table reaches through the in-memory pair. Browser
// builds only; the desktop app runs GameServer instead.
#ifdef __EMSCRIPTEN__

#include "net/ByteStream.h"
#include "server/StreamServer.h"

#include <memory>

class ServerConfig;

class PageServer {
public:
    // Passes run this often (milliseconds): the answers to a player's move come within it.
    static constexpr int kPassMs = 20;
    // At most this many passes back to back while more work waits.
    static constexpr int kPassesInARow = 8;

    explicit PageServer(const ServerConfig& config);
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    // The client end of a new in-memory pair to the lobby, or null when refused.
    std::shared_ptr<ByteStream> connect();

private:
    static void tick(void* self);

    StreamServer m_server;
    long m_interval = 0;
};

#endif
