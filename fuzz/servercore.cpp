// Drives the server core's connection handling with arbitrary input, without sockets: several
// connections that carry bytes only, the rooms they make, and the clock moved between inputs.
// The input is a script of steps; whatever it does, the core must neither crash nor leak, and its
// tables must stay consistent: every admitted connection has its record and its ping time.
#include "server/GameServer.h"
#include "util/Clock.h"
#include "util/Random.h"
#include "util/ServerLog.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr int kConnections = 4;
constexpr int kFirstId = 1000;

void checkTables(GameServer& server)
{
    std::lock_guard<std::mutex> lock(server.m_mutex);
    if (server.m_sockClientMap.size() != server.m_sockSocketClientMap.size() ||
        server.m_sockLastPingRecvTimeMap.size() != server.m_sockSocketClientMap.size() ||
        static_cast<std::size_t>(server.m_numSocks) != server.m_sockSocketClientMap.size() ||
        server.clientIdClientMap.size() > server.m_sockClientMap.size()) {
        std::abort();
    }
    for (const auto& [clientId, roomId] : server.clientIdRoomIdMap) {
        if (server.roomIdRoomMap.count(roomId) == 0 && clientId >= 0) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static GameServer* server = [] {
        ServerLog::setLogLevel(0);
        Clock::setManual(100000);
        Random::seed(1);
        return GameServer::inst();
    }();
    std::size_t at = 0;
    auto next = [&]() -> int { return at < size ? data[at++] : -1; };
    while (at < size) {
        const int step = next();
        const int id = kFirstId + (step >> 4) % kConnections;
        switch (step & 0x0f) {
        case 0:
        case 1:
            server->openConnection(nullptr, id);
            break;
        case 2:
        case 3:
        case 4:
        case 5: {
            // Up to 255 bytes for one connection, as one read would bring them.
            const int n = next();
            if (n < 0) {
                break;
            }
            const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), size - at);
            server->receive(id, reinterpret_cast<const char*>(data + at), take);
            at += take;
            break;
        }
        case 6:
            // The version text the core expects, so scripts reach the messages quickly.
            server->receive(id, "RFB 003.008\n", 12);
            break;
        case 12:
            // The extended one, so they reach the extension's messages too.
            server->receive(id, "RFB 003.009\n", 12);
            break;
        case 7:
            Clock::advance(1 + next() % 8);
            break;
        case 8:
            Clock::advance(51);
            break;
        case 9:
            server->peerGone(id);
            break;
        case 10:
        case 11:
            server->takeOutput(id);
            break;
        default:
            server->runPass();
            break;
        }
        server->runPass();
        checkTables(*server);
    }
    server->stopServer();
    return 0;
}
