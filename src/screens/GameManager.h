#pragma once

#include "model/RFBGameStateClass.h"
#include "net/MsgType.h"
#include "net/RfbChatMsgClass.h"
#include "net/RfbClientInfo.h"
#include "net/ServerConnection.h"
#include "net/ServerResponseHandler.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CardLayer;
class ConnectionStatusLayer;
class ScoreBoardLayer;
class HUDLayer;

// Joins one visit to the game table to the server. It is made with the table's four layers, opens
// the connection on a thread of its own, asks to be seated, and then, as the connection's only
// handler, decodes every server message and hands the result to the layers. The layers call it to
// send the player's moves, confirmations and chat lines.
//
// Threads: the connect thread (initConnectionToServer), the connection's reading thread
// (OnServerResponse; it alone writes `gameState` and the player's client id) and the UI thread
// (construction, sends, close). Destroy the game manager before its layers: the destructor closes
// the connection and waits for the connect thread, which may still report to the layers until then.
class GameManager : public ServerResponseHandler {
public:
    // The id the player's own record carries until the server's answer gives the real one.
    static constexpr int kPlaceholderClientId = 5;

    // Reads the stored name, picture and single-play preference (UI thread), and the server's
    // address: the stored settings "remoteServerHost" (empty by default) and "serverPort" (5002).
    // Layers are not owned.
    GameManager(CardLayer* cardLayer, ConnectionStatusLayer* statusLayer, ScoreBoardLayer* scoreBoardLayer,
                HUDLayer* hudLayer);
    ~GameManager() override;
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    // Starts the connect thread, once.
    void triggerConnection();
    static void* connectThread(void* gameManager);
    // Makes the connection, registers for every server message, connects and, once handshaken,
    // sends the identity, a room-list request and the join request back to back.
    void initConnectionToServer();

    void OnServerResponse(MsgType type, char* buffer, int length) override;

    // Sends and closes do nothing while the connection does not exist yet.
    void SendMoveCardToServer(int cardId, int fromHandId, int toHandId, bool faceUpForAll, bool faceUpForOwner);
    void SendOKToServer();
    void sendChatMsg(const RfbChatMsgClass& line);
    // Closes the connection, or keeps the connect thread from opening one.
    void closeServerConnection();

    // The connection, for pausing and resuming pings; null until the connect thread made it.
    ServerConnection* getConnection();
    // A copy of the player's own record; its id is the server's once the answer has arrived.
    RfbClientInfo getMyInfo();
    int getMyClientId();

private:
    void onClientIdentity(char* buffer, int length);
    void onGameState(char* buffer, int length);

    // Last game state received; reading thread only.
    RFBGameStateClass gameState;

    std::mutex m_connectionLock;
    std::unique_ptr<ServerConnection> connection;
    bool m_closed = false;

    CardLayer* cardLayer;
    ConnectionStatusLayer* statusLayer;
    ScoreBoardLayer* scoreBoardLayer;
    HUDLayer* hudLayer;

    std::mutex m_myInfoLock;
    std::unique_ptr<RfbClientInfo> myInfo;

    bool m_singlePlayer;
    std::string m_remoteHost;
    int m_serverPort;
    std::thread m_connectThread;
};
