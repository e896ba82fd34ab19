// What the lobby tells of its rooms: the room list a client asks for, the counts and the chat
// history the admin interface shows, the metrics' gauges. Reads only; nothing here changes a room.
#include "server/Lobby.h"

#include "server/LogLines.h"
#include "server/ServerMetrics.h"
#include "util/ServerLog.h"

#include <cstring>
#include <map>
#include <string_view>

void Lobby::sendRoomList(int clientId)
{
    RfbRoomListMsg list;
    for (const auto& [roomId, r] : m_rooms) {
        if (static_cast<int>(list.rooms.size()) == rfbMaxRoomsInList) {
            break;
        }
        list.rooms.push_back({roomId, r->getNumClients(), std::string(r->m_roomText1, strnlen(r->m_roomText1, sz_rfbRoomText)),
                              std::string(r->m_roomText2, strnlen(r->m_roomText2, sz_rfbRoomText))});
    }
    ServerLog::log(LOGLEVEL_DEBUG, LogLines::kBeforeRoomList);
    m_sender.send(clientId, std::move(list));
}

StatusFacts Lobby::statusFacts() const
{
    ServerLog::log(LOGLEVEL_DEBUG, m_clients.empty() ? LogLines::kNoClients : LogLines::kSomeClients);
    StatusFacts facts;
    facts.clientsConnected = m_clients.size();
    for (const auto& [id, c] : m_clients) {
        facts.clientsIdentified += c.identified ? 1 : 0;
        facts.clientsSeated += c.roomId != 0 ? 1 : 0;
    }
    facts.rooms = m_rooms.size();
    for (const auto& [roomId, r] : m_rooms) {
        facts.roomsAgainstTheComputer += r->isSinglePlayerGame() ? 1 : 0;
    }
    return facts;
}

std::string Lobby::status() const
{
    return StatusReport::text(statusFacts());
}

std::string Lobby::chatHistory(int roomId, std::size_t limit) const
{
    // The newest rooms' latest lines are shown first, up to the limit for the whole answer, so the
    // answer stays small however many rooms chat.
    std::map<int, std::string_view> shown;
    std::size_t left = limit;
    for (auto it = m_rooms.rbegin(); it != m_rooms.rend(); ++it) {
        if (roomId != 0 && it->first != roomId) {
            continue;
        }
        const std::string_view history = it->second->m_chatHistory;
        std::size_t start = history.size();
        // Each line of the history begins with its line feed.
        while (left > 0 && start > 0) {
            start = history.rfind('\n', start - 1);
            if (start == std::string_view::npos) {
                start = 0;
                break;
            }
            --left;
        }
        shown[it->first] = history.substr(start);
    }
    std::string text;
    for (const auto& [id, lines] : shown) {
        const GameRoom& r = *m_rooms.at(id);
        text += "Room-ID:" + std::to_string(id) + "\n";
        text += "Number of clients:" + std::to_string(r.getNumClients()) + "\n";
        text += "Chat History:\n";
        text += lines;
        text += "\n\n\n\n";
    }
    return text;
}

ServerGauges Lobby::gauges(std::size_t connections) const
{
    return ServerGauges::of(connections, m_rooms);
}
