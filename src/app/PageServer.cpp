/*
 * Runs the lobby inside a browser page: the constructor starts a repeating timer, and its callback
 * pumps the stream server that connect() hands out client ends to.
 */
#include "app/PageServer.h"

#ifdef __EMSCRIPTEN__

#include "server/ServerConfig.h"
#include "util/ServerLog.h"

#include <emscripten/html5.h>

namespace {

Connections::Settings limitsOf(const ServerConfig& config)
{
    Connections::Settings limits;
    limits.maxConnections = config.m_maxConnections;
    return limits;
}

}  // namespace

PageServer::PageServer(const ServerConfig& config) : m_server(lobbySettingsOf(config), limitsOf(config))
{
    ServerLog::setLogLevel(config.m_serverLogLevel);
    m_interval = emscripten_set_interval(&PageServer::tick, kPassMs, this);
}

PageServer::~PageServer()
{
    // The timer holds a raw pointer to this object, so it has to stop before m_server goes.
    emscripten_clear_interval(m_interval);
}

std::shared_ptr<ByteStream> PageServer::connect()
{
    return m_server.connect();
}

void PageServer::tick(void* self)
{
    auto* server = static_cast<PageServer*>(self);
    // A pass that reports no more work ends the tick early.
    for (int i = 0; i < kPassesInARow && server->m_server.pump(); ++i) {
    }
}

#endif
