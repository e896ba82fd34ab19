#pragma once

#include "net/RfbClientInfo.h"
#include "net/SocketClient.h"
#include "server/GameRoom.h"
#include "server/ServerThread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class AdminHttpInterface;
struct AdminOperations;

// What startServer brought up. Inside the app a failure is only logged and the app goes on; the
// stand-alone program turns it into exit status 1.
struct ServerStartResult {
    bool httpStarted = false;
    bool gamePortBound = false;
    bool ok() const { return httpStarted && gamePortBound; }
};

// The game server's core: accepts and handshakes connections, reads their messages on one loop
// thread, seats clients in rooms, drives the rooms' timers, pings and drops silent clients, and
// sends game states, client lists and chat lines to the members of a room.
//
// Threads: the accept loop, one short-lived handshake thread per accepted connection (so a client
// slow to send its version delays nobody), the read loop, each connection's reader and writer, and
// the HTTP interface's worker. The server lock `m_mutex` guards every table, room and game state;
// nothing that holds it waits for the network, since sends only queue bytes.
//
// Every connection the server drops is Close()d and released; its threads let go of it within
// moments and it is freed, descriptor and client record with it.
class GameServer {
public:
    // The process-wide server, created on first use; creating it loads the configuration and
    // sets the log level from it.
    static GameServer* inst();

    // Starts the HTTP interface, the game port (on 127.0.0.1 only when `localOnly`) and the
    // accept and read threads. A port that cannot be bound is logged and reported, never fatal
    // here. Port 0 in the configuration binds a free port (see gamePort, httpPort).
    ServerStartResult startServer(bool localOnly);
    // Ends the threads and drops every connection, record and room, leaving a fresh core that
    // startServer can run again; the HTTP interface keeps running. The stand-alone program calls
    // it on SIGINT or SIGTERM, tests between cases.
    void stopServer();
    // Stops the HTTP interface (the library takes up to two seconds to let go of it).
    void stopHttpInterface();
    // The ports actually bound, or -1.
    int gamePort() const;
    int httpPort() const;
    // True once the accept loop ended because its listening socket is gone.
    bool acceptLoopEnded() const { return m_acceptLoopEnded; }

    static void acceptThread(GameServer* server);
    static void readThread(GameServer* server);
    void acceptThreadLooop();
    void readThreadLoop();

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
    void broadCastChatInRoom(GameRoom* room, int word1, int word2, const std::string& text);
    // Takes the server lock. A failed send ends it at the failing room and reaches the caller.
    void broadcastChatInAllRooms(const std::string& text);
    std::string getServerStatus();
    std::string getAllChatHistory();

    // A silent client is dropped once more than this many seconds passed since its last ping.
    static constexpr time_t kPingTimeout = 50;
    static constexpr std::size_t kReadThreadStackSize = 134217728;
    // The most bytes of chat history a room keeps; older lines are dropped whole.
    static constexpr std::size_t kMaxChatHistory = 100000;

    std::vector<int> m_socks;
    int m_numSocks = 0;
    std::mutex m_mutex;
    std::map<int, std::shared_ptr<SocketClient>> m_sockSocketClientMap;
    // Owns the client records; clientIdClientMap points into it.
    std::map<int, std::unique_ptr<RfbClientInfo>> m_sockClientMap;
    std::map<int, time_t> m_sockLastPingRecvTimeMap;
    std::map<int, int> socketClientIdMap;
    std::map<int, int> clientIdRoomIdMap;
    std::map<int, std::unique_ptr<GameRoom>> roomIdRoomMap;
    std::map<int, RfbClientInfo*> clientIdClientMap;
    std::unique_ptr<SocketClient> m_listenSocket;
    time_t m_lastPingAllTime = 0;
    time_t m_lastRoomCheckTime = 0;

private:
    GameServer();

    bool startHttpInterface();
    // The operations the admin HTTP interface reaches the core through.
    AdminOperations adminOperations();
    void handshake(const std::shared_ptr<SocketClient>& connection);
    // Admits a handshaken connection under the server lock, or closes it.
    void admit(const std::shared_ptr<SocketClient>& connection, bool handshaken);
    // Takes a connection's next message from its read queue and acts on it.
    void handleMessage(SocketClient& connection, int sock);
    // Reads the bytes after the type byte into m_readBuffer; returns the payload length.
    int readRest(SocketClient& connection, int sock, int type);
    void handleClientIdentity(SocketClient& connection, int sock, int payloadLength);
    void handleRoomListRequest(SocketClient& connection);
    void handleJoinRoom(int sock);
    // The sender's room, or null when it has no client id or no seat.
    GameRoom* roomOfSocket(int sock);
    // Takes a seated client out of its room and tells the members who remain.
    void leaveRoom(int clientId);
    void joinThreads();

    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_acceptLoopEnded{false};
    int m_nextRoomId = 1;
    // Counts actionOnSocketClose calls, so the read loop knows when its place in the table moved.
    std::uint64_t m_closeCount = 0;
    std::vector<char> m_readBuffer;
    ServerThread m_acceptThread;
    ServerThread m_readThread;
    std::unique_ptr<AdminHttpInterface> m_admin;
    int m_httpPort = -1;

    // Connections accepted and still in their handshake; they count against max_connections.
    // Taken after m_mutex when both are needed.
    std::mutex m_handshakeMutex;
    std::condition_variable m_handshakesDone;
    std::map<int, std::shared_ptr<SocketClient>> m_handshaking;
};
