#pragma once

#include "net/OutputQueue.h"
#include "net/RfbMessage.h"
#include "server/GameRoom.h"
#include "server/LobbySettings.h"
#include "server/RoomCheckSlice.h"
#include "server/SeatTokens.h"

#include <chrono>
#include <cstddef>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class ServerMetrics;
struct ServerGauges;

// One message for one client, as the lobby hands it out. A message sent to a whole room is one
// record shared by every member's entry, so it is encoded once.
struct LobbySend {
    int clientId;
    std::shared_ptr<const RfbMessage> message;
    OutputQueue::Kind kind;
};

// The game side of the server: rooms, seating and matchmaking, seat holds and their tokens, turn
// limits, chat limits and history, what each recipient may see, and the counts behind the
// metrics. It takes typed messages from a client id and hands back typed messages for client ids;
// it holds no socket, takes no lock and reads no process-wide setting. Whoever drives it (the
// connections of the server, or the page of the browser build) calls it from one thread at a
// time and, after every call, takes what it has to send with takeSends().
class Lobby {
public:
    Lobby(LobbySettings settings, ServerMetrics& metrics);
    Lobby(const Lobby&) = delete;
    Lobby& operator=(const Lobby&) = delete;

    // A client whose version text matched; `extension`: it answered the extended text.
    void admit(int clientId, bool extension);
    // A client that is gone: out of its room, whose members are told. A person on the extension
    // who played somebody else has the seat held for their return.
    void leave(int clientId);
    // One decoded message from an admitted client. Pings are the connections' business.
    void handle(int clientId, const RfbMessage& message);
    // The room checks: a round over every room begins at most once a second of the game clock,
    // and this call takes the slice of it that the limits allow. True while a round is open.
    bool checkRooms();
    // A line from the operator to every room, in ascending room id order.
    void broadcastChatInAllRooms(const std::string& text);

    // What to send since the last call, in order.
    std::vector<LobbySend> takeSends();

    void setRoomCheckLimits(const RoomCheckSlice::Limits& limits) { m_roomSlice.setLimits(limits); }
    LobbySettings& settings() { return m_settings; }

    // What the admin interface reports.
    std::string status() const;
    std::string chatHistory() const;
    ServerGauges gauges(std::size_t connections) const;

    // The rooms by id; the room a client sits in, or null.
    const std::map<int, std::unique_ptr<GameRoom>>& rooms() const { return m_rooms; }
    GameRoom* roomOf(int clientId);
    GameRoom* room(int roomId);
    // Seats a client as a spectator of a room (nothing else in the server does).
    void addSpectator(int roomId, int clientId);
    std::size_t clientCount() const { return m_clients.size(); }

    // The described operations of the core, open to tools and tests: seating a client, and
    // sending a room its game state (each member what it may see), its client list, a chat line.
    GameRoom* getFreeRoomAndAddPlayer(int wantedRoomId, bool wantsOpponent, int clientId);
    void broadCastGameStateInRoom(GameRoom* room);
    void broadCastClientListInRoom(GameRoom* room);
    // Members on the extension get the line with its sender: the client `senderId` as the
    // server knows it, or the operator (rfbChatFromOperator).
    void broadCastChatInRoom(GameRoom* room, int word1, int word2, const std::string& text,
                             int senderId = rfbChatFromOperator);

    // The most bytes of chat history a room keeps; older lines are dropped whole.
    static constexpr std::size_t kMaxChatHistory = 100000;
    // Each client may say this many chat lines in every window of this many seconds; the rest
    // are dropped, so nobody can flood a table.
    static constexpr int kChatLinesPerWindow = 10;
    static constexpr time_t kChatWindowSeconds = 10;

private:
    // One admitted client: its record, where it sits, and its chat allowance.
    struct Client {
        RfbClientInfo info;
        bool extension = false;
        // It sent its record; until then it can join nothing.
        bool identified = false;
        // The room it sits in; 0 for none.
        int roomId = 0;
        time_t chatWindowStart = 0;
        int chatLinesInWindow = 0;
        bool chatDropLogged = false;
    };

    Client* client(int clientId);
    void identify(int clientId, Client& client, const RfbClientIdentityMsg& message);
    void sendRoomList(int clientId);
    void join(int clientId, Client& client, const RfbRequestJoinRoomMsg& message);
    void moveCard(int clientId, Client& client, RfbCardMovedMsg move);
    void confirm(int clientId, Client& client);
    void chat(int clientId, Client& client, const RfbChatMsg& message);
    void reclaimSeat(int clientId, Client& client, const RfbReclaimSeatMsg& message);
    void cutAtPlace(int clientId, Client& client, const RfbCutAtPlaceMsg& message);
    // The card a cut names: its own id, or, for a cut of a blank from the spread deck, a card
    // of the deck drawn by chance.
    int cardOfBlankCut(GameRoom& room, const RfbCardMovedMsg& move) const;

    // Takes a seated client out of its room and tells the members who remain. With
    // `holdForReturn` the seat is held for its person when the room can hold it.
    void leaveRoom(int clientId, Client& client, bool holdForReturn);
    // After anything that changes who sits in a room: the index of rooms where one person waits
    // is brought up to date, and a room nobody is in any more is removed.
    void roomChanged(GameRoom* room);
    void checkRoom(GameRoom* room);

    void send(int clientId, RfbMessage message, OutputQueue::Kind kind = OutputQueue::Kind::Essential);
    // Every member of the room, players first, then spectators, then waiting players; `seated`
    // tells a player from the others.
    template <typename F>
    void forEachMember(GameRoom* room, F f);
    // The room's notices of what became of a seat, to every member as chat lines.
    void sendNotices(GameRoom* room);
    // Every member on the extension learns who the game waits on and for how long.
    void sendTurnLimits(GameRoom* room);
    void answerReclaim(int clientId, RfbReclaimResult result);
    // A seat token for a person on the extension who just took a seat.
    void giveSeatToken(int clientId, int roomId);
    // Forgets the room's tokens for seats that are neither held nor occupied by their person.
    void forgetStaleTokens(GameRoom* room);

    LobbySettings m_settings;
    ServerMetrics& m_metrics;
    std::unordered_map<int, Client> m_clients;
    std::map<int, std::unique_ptr<GameRoom>> m_rooms;
    // Two-player rooms where one person sits alone with no computer player: where a mode-2 join
    // goes, lowest id first.
    std::set<int> m_waitingRooms;
    int m_nextRoomId = 1;
    SeatTokens m_seatTokens;
    // The round of room checks in progress: the ids still to check, in order.
    std::vector<int> m_roomRound;
    std::size_t m_roomRoundNext = 0;
    time_t m_lastRoomCheckTime = 0;
    RoomCheckSlice m_roomSlice;
    std::vector<LobbySend> m_sends;
};
