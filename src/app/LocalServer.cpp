/*
 * Serves the app's own table either through the process-wide GameServer or through a portless
 * StreamServer; start chooses, and connect and frame follow that choice.
 */
#include "app/LocalServer.h"

#ifndef __EMSCRIPTEN__
#include "server/GameServer.h"
#endif

#include "server/LobbySettings.h"
#include "server/ServerConfig.h"
#include "server/StreamServer.h"

LocalServer::LocalServer() = default;

// Defaulted here, where StreamServer is a complete type, as the unique_ptr needs it to be for
// deletion.
LocalServer::~LocalServer() = default;

ServerStartResult LocalServer::start(std::optional<int> gamePort)
{
    ServerConfig& config = ServerConfig::getInst();
    ServerStartResult result;
#ifndef __EMSCRIPTEN__
    if (gamePort) {
        config.m_gameServerPort = *gamePort;
        result = GameServer::inst()->startServer(true);
        m_listens = result.gamePortBound;
        // A port that was not bound falls through to the portless server, while the result still
        // tells what the GameServer reported.
        if (m_listens) {
            return result;
        }
    }
#else
    (void)gamePort;
#endif
    Connections::Settings limits;
    limits.maxConnections = config.m_maxConnections;
    m_streams = std::make_unique<StreamServer>(lobbySettingsOf(config), limits);
    return result;
}

std::shared_ptr<ByteStream> LocalServer::connect()
{
#ifndef __EMSCRIPTEN__
    if (m_listens) {
        return GameServer::inst()->connectLocal();
    }
#endif
    return m_streams ? m_streams->connect() : nullptr;
}

void LocalServer::frame()
{
    if (m_streams) {
        m_streams->pump();
    }
}
