#pragma once

#include "net/ByteStream.h"
#include "server/Connections.h"
#include "server/Lobby.h"
#include "server/LobbySettings.h"

#include <memory>

// The lobby and its connections for clients on byte streams only, driven by the caller on its own
// thread and clock: no Asio, no socket, no thread, no lock. The browser build runs its offline
// game on it, and tests drive the server's passes by hand with it. Stream clients are served
// exactly as the TCP server serves them: the same version texts, framing, limits and timers.
class StreamServer {
public:
    StreamServer(LobbySettings settings, Connections::Settings limits);

    // A client on `stream`; its client id, or -1 when refused (the stream is then closed).
    int adopt(std::shared_ptr<ByteStream> stream);
    // A connected in-memory pair with this server at one end: the other end, or null when
    // refused.
    std::shared_ptr<ByteStream> connect();
    // One pass: what the clients sent, the timers of the game clock, the answers. True when more
    // work waits and the caller should pump again soon rather than at its next tick.
    bool pump();

    Lobby& lobby() { return m_lobby; }
    Connections& connections() { return m_connections; }

private:
    Lobby m_lobby;
    Connections m_connections;
};
