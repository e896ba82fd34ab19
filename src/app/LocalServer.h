#pragma once

#include "net/ByteStream.h"
#include "server/ServerStartResult.h"

#include <memory>
#include <optional>

class StreamServer;

// The app's own game server, which the offline table joins through an in-memory pair, so nothing
// else on the machine can sit at it and a server running beside the app changes nothing.
//
// Only when the player or a script set the game port on purpose does it listen: then the
// process-wide GameServer runs, on 127.0.0.1 at that port, on its own loop thread, with the admin
// interface beside it. Otherwise, and when that port cannot be bound, it has no port at all: the
// lobby runs on streams alone, a pass each frame on the UI thread (frame()). A browser page has
// no ports: there it is always the latter.
class LocalServer {
public:
    LocalServer();
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // Starts it with the loaded ServerConfig; `gamePort` none: no port. What the GameServer
    // brought up, all false without a port.
    ServerStartResult start(std::optional<int> gamePort);
    // The client's end of a new in-memory pair to the server; null when it refused.
    std::shared_ptr<ByteStream> connect();
    // One pass of the portless server; nothing when the GameServer runs on its own thread.
    void frame();
    // Whether it serves on the GameServer's loop (and listens) rather than on the UI thread.
    bool listens() const { return m_listens; }

private:
    bool m_listens = false;
    std::unique_ptr<StreamServer> m_streams;
};
