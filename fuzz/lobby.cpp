// Feeds the lobby typed messages built from arbitrary input, beside the byte-level target of the
// connections: clients come and go, identify, join every way, move any card between any hands,
// confirm, chat, cut and reclaim seats with any token, and the clock moves. Whatever it is sent,
// the lobby must not crash, must send only to clients it has admitted, every message it sends
// must encode, and no room may stay once nobody is in it.
#include "FuzzSetup.h"

#include "model/HandIds.h"
#include "net/MessageCodec.h"
#include "server/Lobby.h"
#include "server/ServerMetrics.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>
#include <string>

namespace {

constexpr int kClients = 6;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool more() const { return m_at < m_size; }
    int byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    int int32()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v |= static_cast<std::uint32_t>(byte()) << (8 * i);
        }
        return static_cast<int>(v);
    }
    // Small numbers most of the time, as real ids and cards are; any number now and then.
    int id()
    {
        const int b = byte();
        switch (b % 8) {
        case 0:
            return int32();
        case 1:
            return -(b % 11);
        default:
            return b % 60;
        }
    }
    std::string text()
    {
        const int n = byte() * 4;
        std::string s;
        for (int i = 0; i < n && more(); ++i) {
            s += static_cast<char>(byte());
        }
        return s;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

RfbMessage messageFrom(Input& in, int clientId)
{
    switch (in.byte() % 11) {
    case 0: {
        RfbClientIdentityMsg m;
        m.client.clientId = in.id();
        const std::string name = in.text();
        std::snprintf(m.client.name, sizeof m.client.name, "%s", name.c_str());
        m.client.profilePicId = static_cast<unsigned char>(in.byte());
        return m;
    }
    case 1: {
        RfbCardMovedMsg m;
        m.cardId = in.byte() % 60;
        const int from = in.byte() % 4;
        const int to = in.byte() % 4;
        const int piles[] = {clientId, HAND_TABLE, HAND_CRIB, in.id()};
        m.fromHandId = piles[from];
        m.toHandId = piles[to];
        m.faceUpForAll = in.byte() % 2 == 0;
        m.faceUpForOwner = in.byte() % 2 == 0;
        return m;
    }
    case 2:
        return RfbOkMsg{};
    case 3:
        return RfbRequestRoomListMsg{};
    case 4: {
        RfbRequestJoinRoomMsg m;
        m.mode = in.byte() % 4;
        m.roomId = in.id();
        return m;
    }
    case 5: {
        RfbChatMsg m;
        m.line.word1 = in.int32();
        m.line.text = in.text();
        return m;
    }
    case 6: {
        RfbReclaimSeatMsg m;
        for (unsigned char& b : m.token) {
            b = static_cast<unsigned char>(in.byte());
        }
        return m;
    }
    case 7: {
        RfbFriendTableMsg m;
        m.action = static_cast<RfbFriendTableAction>(1 + in.byte() % 3);
        return m;
    }
    case 8: {
        RfbJoinByCodeMsg m;
        m.code = in.text();
        return m;
    }
    case 9: {
        RfbRematchMsg m;
        m.again = in.byte() % 4 != 0;
        return m;
    }
    default: {
        RfbCutAtPlaceMsg m;
        m.place = in.id();
        return m;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzSetUpOnce();
    LobbySettings settings;
    settings.maxWaitTimeForOpponent = 2;
    settings.seatHoldSeconds = 5;
    settings.turnTimeLimit = 3;
    settings.discardTimeLimit = 4;
    Lobby lobby(settings, ServerMetrics::instance());
    lobby.useDealSeeds(fuzzDealSeeds());
    std::set<int> admitted;
    Input in(data, size);
    while (in.more()) {
        const int step = in.byte();
        const int client = 1 + (step >> 4) % kClients;
        switch (step & 0x0f) {
        case 0:
            if (admitted.insert(client).second) {
                lobby.admit(client, in.byte() % 2 == 0);
            }
            break;
        case 1:
            lobby.leave(client);
            admitted.erase(client);
            break;
        case 2:
            Clock::advance(1 + in.byte() % 12);
            break;
        case 3:
            lobby.checkRooms();
            break;
        case 4:
            lobby.broadcastChatInAllRooms(in.text());
            break;
        default:
            if (admitted.count(client) != 0) {
                lobby.handle(client, messageFrom(in, client));
            }
            break;
        }
        std::vector<int> closing;
        for (const LobbySend& send : lobby.takeSends()) {
            if (admitted.count(send.clientId) == 0 || (send.message && MessageCodec::encoded(*send.message).empty())) {
                std::abort();
            }
            // A send without a message asks for its client to be closed (a flood's sender), which
            // the connections do at once.
            if (!send.message) {
                closing.push_back(send.clientId);
            }
        }
        for (const int id : closing) {
            if (admitted.erase(id) != 0) {
                lobby.leave(id);
            }
        }
        // A room lasts while a person sits in it or has a seat held there.
        for (const auto& [roomId, room] : lobby.rooms()) {
            if (room->getNumClients() == 0 && room->m_heldSeats.empty()) {
                std::abort();
            }
        }
    }
    return 0;
}
