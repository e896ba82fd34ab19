#pragma once

#include "net/OutputQueue.h"
#include "net/RfbMessages.h"
#include "net/RfbClientInfo.h"
#include "server/GameRoom.h"
#include "server/RoomCheckSlice.h"
#include "server/SeatTokens.h"

#include <asio/ip/tcp.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class AdminHttpInterface;
class ClientConnection;
class ServerLoop;
struct AdminOperations;

// What startServer brought up. Inside the app a failure is only logged and the app goes on; the
// stand-alone program turns it into exit status 1.
struct ServerStartResult {
    bool httpStarted = false;
    bool gamePortBound = false;
    bool ok() const { return httpStarted && gamePortBound; }
};

// The game server's core: accepts and handshakes connections, reads their messages, seats clients
// in rooms, drives the rooms' timers, pings and drops silent clients, and sends game states,
// client lists and chat lines to the members of a room.
//
// Threads: one event-loop thread (ServerLoop) does all of it, plus the HTTP interface's worker.
// The server lock `m_mutex` guards every table, room, game state and connection; the loop takes
// it for each thing it does, the HTTP interface while it reads or broadcasts. Nothing that holds
// it waits for the network: sockets are non-blocking and sends only queue bytes.
//
// A pass of the loop runs the periodic check, then handles at most one message of every
// connection with input, then frees the connections closed meanwhile and sends what was queued.
// A connection is forgotten by actionOnSocketClose at once (its slot is free again at once) and
// freed, descriptor included, at the end of that pass, never while anything still refers to it.
class GameServer {
public:
    // The process-wide server, created on first use; creating it loads the configuration and
    // sets the log level from it.
    static GameServer* inst();

    // Starts the HTTP interface, the game port (on 127.0.0.1 only when `localOnly`) and the
    // loop thread. A port that cannot be bound is logged and reported, never fatal here. Port 0
    // in the configuration binds a free port (see gamePort, httpPort).
    ServerStartResult startServer(bool localOnly);
    // Ends the loop thread and drops every connection, record and room, leaving a fresh core
    // that startServer can run again; the HTTP interface keeps running. The stand-alone program
    // calls it on SIGINT or SIGTERM, tests between cases.
    void stopServer();
    // Stops the HTTP interface (the library takes up to two seconds to let go of it).
    void stopHttpInterface();
    // The ports actually bound, or -1.
    int gamePort() const;
    int httpPort() const;
    // The listening socket's descriptor, or -1.
    int listenDescriptor() const;
    // True once accepting ended because the listening socket is gone.
    bool acceptLoopEnded() const;

    // How long a connection may take to send its version text (about three seconds: four looks
    // a second apart). Tests shorten it. Process-wide.
    static void setHandshakeTimeLimit(std::chrono::milliseconds limit);
    // How many room checks a pass takes; tests set budgets of nothing or of hours. Takes the
    // server lock.
    void setRoomCheckLimits(const RoomCheckSlice::Limits& limits);

    // The loop's entry points; each takes the server lock. Connections are named by their id
    // (the descriptor number) and, where a handler may outlive one, by its serial.
    // A new connection: refused and closed beyond max_connections, else sent the version text.
    // With no socket, `id` names a connection that only carries bytes (fuzzing, tests).
    void openConnection(std::unique_ptr<asio::ip::tcp::socket> socket, int id = -1);
    void socketReadable(int id, std::uint64_t serial);
    void socketWritable(int id, std::uint64_t serial);
    // Bytes that arrived for a connection, and the peer's end of it.
    void receive(int id, const char* bytes, std::size_t length);
    void peerGone(int id);
    // One pass: the periodic check, one message of every connection with input, closes, sends.
    void runPass();
    // Drops connections whose version text is late.
    void checkHandshakes();
    // What is queued for a connection without a socket, taken out of its queue.
    std::string takeOutput(int id);

    // From here down to broadCastChatInRoom the caller holds the server lock. A failed send
    // (SendException) is not caught here: it ends the broadcast at the failing member.
    void periodicCheck();
    void PingAll();
    GameRoom* getFreeRoomAndAddPlayer(int wantedRoomId, bool wantsOpponent, int clientId);
    void addNewSock(int sock);
    void removeSock(int sock);
    void removeEmptyRooms();
    void actionOnSocketClose(int sock);
    void sendToClientId(int clientId, const char* bytes, int length);
    void broadCastBufferInRoom(GameRoom* room, const char* bytes, int length);
    void broadCastGameStateInRoom(GameRoom* room);
    void broadCastClientListInRoom(GameRoom* room);
    // The room's notices of what became of a seat, to every member as chat lines.
    void sendNotices(GameRoom* room);
    // Members on the extension get the line with its sender: the client `senderId` as the
    // server knows it, or the operator (rfbChatFromOperator).
    void broadCastChatInRoom(GameRoom* room, int word1, int word2, const std::string& text,
                             int senderId = rfbChatFromOperator);
    // Takes the server lock. A failed send ends it at the failing room and reaches the caller.
    void broadcastChatInAllRooms(const std::string& text);
    std::string getServerStatus();
    std::string getAllChatHistory();
    // The "/metrics" text: the process's counters and what the tables hold now.
    std::string getMetrics();

    // A silent client is dropped once more than this many seconds passed since its last ping.
    static constexpr time_t kPingTimeout = 50;
    // The most bytes of chat history a room keeps; older lines are dropped whole.
    static constexpr std::size_t kMaxChatHistory = 100000;
    // Each client may say this many chat lines in every window of this many seconds; the rest
    // are dropped, so nobody can flood a table.
    static constexpr int kChatLinesPerWindow = 10;
    static constexpr time_t kChatWindowSeconds = 10;
    // A pass pings at most this many clients and checks a few rooms (RoomCheckSlice); a round
    // over thousands goes on in the passes right after, so input is handled between its slices
    // and no answer waits for the whole round to be sent.
    static constexpr std::size_t kPingsPerPass = 32;

    std::vector<int> m_socks;
    int m_numSocks = 0;
    std::mutex m_mutex;
    // The admitted connections; m_connections owns them.
    std::map<int, ClientConnection*> m_sockSocketClientMap;
    // Owns the client records; clientIdClientMap points into it.
    std::map<int, std::unique_ptr<RfbClientInfo>> m_sockClientMap;
    std::map<int, time_t> m_sockLastPingRecvTimeMap;
    std::map<int, int> socketClientIdMap;
    std::map<int, int> clientIdRoomIdMap;
    std::map<int, std::unique_ptr<GameRoom>> roomIdRoomMap;
    std::map<int, RfbClientInfo*> clientIdClientMap;
    time_t m_lastPingAllTime = 0;
    time_t m_lastRoomCheckTime = 0;

private:
    GameServer();
    ~GameServer();

    bool startHttpInterface();
    // The operations the admin HTTP interface reaches the core through.
    AdminOperations adminOperations();
    // Queues bytes for one connection; a full queue or a connection that is gone throws
    // SendException with its id. A chat line for a backed-up client is dropped instead.
    void sendTo(ClientConnection& connection, const char* bytes, int length,
                OutputQueue::Kind kind = OutputQueue::Kind::Essential);
    void queueForClient(int clientId, const char* bytes, int length, OutputQueue::Kind kind);
    void queueInRoom(GameRoom* room, const char* bytes, int length, OutputQueue::Kind kind);
    // What one member of a room is sent: nothing when empty. `seated` tells a player from a
    // spectator or waiting player.
    using MemberBytes = std::function<std::string_view(int clientId, bool seated, const ClientConnection& connection)>;
    // Queues for every member, in the broadcast order, the bytes `bytesFor` gives for it.
    void queueInRoomFor(GameRoom* room, OutputQueue::Kind kind, const MemberBytes& bytesFor);
    ClientConnection* connectionOfClient(int clientId);
    ClientConnection* findConnection(int id, std::uint64_t serial);
    // Takes what the socket holds into the connection's input and watches it again.
    void readFrom(ClientConnection& connection);
    void markReady(ClientConnection& connection);
    void markDirty(ClientConnection& connection);
    // The version text of a connection in its handshake, once all 12 bytes are there.
    void handleVersion(ClientConnection& connection);
    // Frames the connection's next message and acts on it.
    void handleInput(ClientConnection& connection);
    void handleMessage(ClientConnection& connection, const char* msg, int length);
    void handleClientIdentity(ClientConnection& connection, const char* msg, int length);
    void handleRoomListRequest(ClientConnection& connection);
    void handleJoinRoom(int sock, const char* msg);
    void handleChat(ClientConnection& connection, const char* msg, int length);
    void handleReclaimSeat(ClientConnection& connection, const char* msg);
    void handleCutAtPlace(int sock, const char* msg);
    // The card a cut names: its own id, or, for a cut of a blank from the spread deck, a card
    // of the deck drawn by chance.
    static int cardOfBlankCut(GameRoom& room, const RfbCardMove& move);
    void answerReclaim(ClientConnection& connection, RfbReclaimResult result);
    // A seat token for a person on the extension who just took a seat.
    void giveSeatToken(int clientId, int roomId);
    // Every member on the extension learns who the game waits on and for how long.
    void sendTurnLimits(GameRoom* room);
    // Forgets the room's tokens for seats that are neither held nor occupied by their person.
    void forgetStaleTokens(GameRoom* room);
    // The sender's room, or null when it has no client id or no seat.
    GameRoom* roomOfSocket(int sock);
    // Takes a seated client out of its room and tells the members who remain. With
    // `holdForReturn` (a dropped connection that can come back) the seat is held for its person
    // when the room can hold it.
    void leaveRoom(int clientId, bool holdForReturn);
    // Closes a connection that was never admitted.
    void dropUnadmitted(ClientConnection& connection);
    // Moves a connection out of the table, to be freed at the end of the pass.
    void retire(int id);
    void flushDirty();
    // Pings the next `count` clients of the round in progress, dropping the silent ones.
    void pingSome(std::size_t count);

    // The ids a round of pings or room checks is still to visit, in order.
    class Round {
    public:
        void begin(const std::vector<int>& ids)
        {
            m_ids = ids;
            m_next = 0;
        }
        bool done() const { return m_next >= m_ids.size(); }
        int take() { return m_ids[m_next++]; }

    private:
        std::vector<int> m_ids;
        std::size_t m_next = 0;
    };
    void flushOne(ClientConnection& connection);

    int m_nextRoomId = 1;
    std::uint64_t m_nextSerial = 1;
    std::unique_ptr<AdminHttpInterface> m_admin;
    int m_httpPort = -1;
    // Null while the core is stopped, and when fuzzing drives the core by hand.
    std::unique_ptr<ServerLoop> m_loop;
    // Every open connection, in its handshake or admitted, by id; counts against max_connections.
    std::map<int, std::unique_ptr<ClientConnection>> m_connections;
    // Connections in their handshake, for the time limit.
    std::set<int> m_handshaking;
    // Connections closed during this pass, freed at its end.
    std::vector<std::unique_ptr<ClientConnection>> m_retired;
    // Connections with input to handle, in ascending id order, and with output to send.
    std::set<int> m_ready;
    std::vector<int> m_dirty;
    // Which held or occupied seat each reconnect token names.
    SeatTokens m_seatTokens;
    Round m_pingRound;
    Round m_roomRound;
    RoomCheckSlice m_roomSlice;
    // A pass is running; sends in it are sent at its end.
    bool m_inPass = false;
};
