/*
 * Hands streams to the connections, which serve them against the lobby, and advances both only
 * when the caller pumps.
 */
#include "server/StreamServer.h"

#include "net/MemoryPipe.h"
#include "server/ServerMetrics.h"

StreamServer::StreamServer(LobbySettings settings, Connections::Settings limits)
    : m_lobby(settings, ServerMetrics::instance()), m_connections(m_lobby, ServerMetrics::instance(), limits, {})
{
}

int StreamServer::adopt(std::shared_ptr<ByteStream> stream)
{
    return m_connections.adopt(std::move(stream));
}

std::shared_ptr<ByteStream> StreamServer::connect()
{
    auto [mine, theirs] = MemoryPipe::make();
    // A negative id means refused, and the caller's end is dropped.
    return adopt(std::move(mine)) >= 0 ? theirs : nullptr;
}

bool StreamServer::pump()
{
    return m_connections.runPass();
}
