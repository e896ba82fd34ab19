// Drives the server's connections and lobby with arbitrary input, without sockets: several
// clients on in-memory streams, the rooms they make, and the clock moved between inputs. The input
// is a script of steps; whatever it does, the server must neither crash nor leak, every admitted
// client must be known to the lobby, and no room may stay once nobody is in it.
#include "FuzzSetup.h"

#include "server/StreamServer.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kClients = 4;

void check(StreamServer& server)
{
    if (server.lobby().clientCount() != server.connections().admittedCount()) {
        std::abort();
    }
    // A room lasts while a person sits in it or has a seat held there.
    for (const auto& [roomId, room] : server.lobby().rooms()) {
        if (room->getNumClients() == 0 && room->m_heldSeats.empty()) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzSetUpOnce();
    LobbySettings settings;
    settings.maxWaitTimeForOpponent = 2;
    StreamServer server(settings, Connections::Settings{});
    server.lobby().useDealSeeds(fuzzDealSeeds());
    std::array<std::shared_ptr<ByteStream>, kClients> clients;
    std::size_t at = 0;
    auto next = [&]() -> int { return at < size ? data[at++] : -1; };
    while (at < size) {
        const int step = next();
        std::shared_ptr<ByteStream>& client = clients[static_cast<std::size_t>((step >> 4) % kClients)];
        const auto write = [&](const char* bytes, std::size_t length) {
            if (client) {
                client->write(bytes, length);
            }
        };
        switch (step & 0x0f) {
        case 0:
        case 1:
            client = server.connect();
            break;
        case 2:
        case 3:
        case 4:
        case 5: {
            // Up to 255 bytes for one client, as one read would bring them.
            const int n = next();
            if (n < 0) {
                break;
            }
            const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), size - at);
            write(reinterpret_cast<const char*>(data + at), take);
            at += take;
            break;
        }
        case 6:
            // The version text the server expects, so scripts reach the messages quickly.
            write("RFB 003.008\n", 12);
            break;
        case 12:
            // The extended one, so they reach the extension's messages too.
            write("RFB 003.009\n", 12);
            break;
        case 7:
            Clock::advance(1 + next() % 8);
            break;
        case 8:
            Clock::advance(51);
            break;
        case 9:
            if (client) {
                client->close();
            }
            break;
        case 10:
        case 11:
            if (client) {
                char buffer[4096];
                std::size_t got = 0;
                while (client->read(buffer, sizeof buffer, got) == IoResult::Done) {
                }
            }
            break;
        default:
            server.pump();
            break;
        }
        server.pump();
        check(server);
    }
    return 0;
}
