#pragma once

#include "net/OutputQueue.h"
#include "net/RfbMessage.h"
#include "server/GameRoom.h"
#include "server/LobbyClient.h"
#include "server/LobbySettings.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// One message for one client, as the lobby hands it out. A message sent to a whole room is one
// record shared by every member's entry, so it is encoded once. An entry with no message asks for
// the client to be closed.
struct LobbySend {
    int clientId;
    std::shared_ptr<const RfbMessage> message;
    OutputQueue::Kind kind;
};

// What the lobby sends a room's members, each the version of it that is theirs: the game with the
// cards their seat may see, the client list, chat lines (with their sender for the extension),
// turn limits. It only appends to the lobby's list of sends.
class RoomSender {
public:
    RoomSender(const LobbyClients& clients, const LobbySettings& settings, std::vector<LobbySend>& sends);

    void send(int clientId, RfbMessage message, OutputQueue::Kind kind = OutputQueue::Kind::Essential);
    void gameState(GameRoom* room);
    void clientList(GameRoom* room);
    // Members on the extension get the line with its sender: the client `senderId` as the lobby
    // knows it, or the operator (rfbChatFromOperator). The line goes into the room's history.
    void chat(GameRoom* room, int word1, int word2, const std::string& text, int senderId);
    // A person on the extension who takes a seat in the middle of a deal is told its commitment.
    void dealSoFar(GameRoom* room, int clientId);
    // The room's notices of what became of a seat, to every member as chat lines.
    void notices(GameRoom* room);

    // The most bytes of chat history a room keeps; older lines are dropped whole.
    static constexpr std::size_t kMaxChatHistory = 100000;

private:
    // Every member of the room, players first, then spectators, then waiting players; `seated`
    // tells a player from the others.
    template <typename F>
    void forEachMember(GameRoom* room, F f);
    // Every member on the extension learns who the game waits on and for how long.
    void turnLimits(GameRoom* room);
    // Every member on the extension is told the deal's commitment and, once it is over, its seed.
    void dealNews(GameRoom* room);
    const LobbyClient* client(int clientId) const;

    const LobbyClients& m_clients;
    const LobbySettings& m_settings;
    std::vector<LobbySend>& m_sends;
};
