#include "app/LocalServer.h"

#include "server/ServerConfig.h"
#include "server/StreamServer.h"

namespace {

// The lobby's settings as the GameServer hands them over from the configuration.
LobbySettings lobbySettings(const ServerConfig& config)
{
    LobbySettings settings;
    settings.maxWaitTimeForOpponent = config.m_maxWaitTimeForOpponent;
    settings.turnTimeLimit = config.m_turnTimeLimit;
    settings.discardTimeLimit = config.m_discardTimeLimit;
    settings.timeLimitsAgainstComputer = config.m_timeLimitsAgainstComputer;
    settings.seatHoldSeconds = config.m_seatHoldSeconds;
    settings.sendAllCards = config.m_sendAllCards;
    // The main menu changes the level while the server runs.
    settings.botLevel = &config.m_botLevel;
    return settings;
}

} // namespace

LocalServer::LocalServer() = default;

LocalServer::~LocalServer() = default;

ServerStartResult LocalServer::start(std::optional<int> gamePort)
{
    ServerConfig& config = ServerConfig::getInst();
    ServerStartResult result;
    if (gamePort) {
        config.m_gameServerPort = *gamePort;
        result = GameServer::inst()->startServer(true);
        m_listens = result.gamePortBound;
        if (m_listens) {
            return result;
        }
    }
    Connections::Settings limits;
    limits.maxConnections = config.m_maxConnections;
    m_streams = std::make_unique<StreamServer>(lobbySettings(config), limits);
    return result;
}

std::shared_ptr<ByteStream> LocalServer::connect()
{
    if (m_listens) {
        return GameServer::inst()->connectLocal();
    }
    return m_streams ? m_streams->connect() : nullptr;
}

void LocalServer::frame()
{
    if (m_streams) {
        m_streams->pump();
    }
}
