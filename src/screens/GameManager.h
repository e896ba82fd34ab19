#pragma once

#include "model/RFBGameStateClass.h"
#include "net/MsgType.h"
#include "net/ReconnectBackoff.h"
#include "net/RfbChatMsgClass.h"
#include "net/RfbClientInfo.h"
#include "net/ServerConnection.h"
#include "net/ServerResponseHandler.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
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
// When the connection is lost, the same thread reconnects by itself, with growing pauses between
// tries (ReconnectBackoff), to the server it had reached; the player list shows "Reconnecting…"
// meanwhile. On a server with the negotiated extension the seat is asked back with the seat token
// the server gave (kept in memory only, never stored or logged); otherwise, or when the seat could
// not be kept, the player is seated again with identity, room list and join, and told so. While
// the app is in the background no try is made; coming back starts one at once.
//
// Threads: the connect thread (initConnectionToServer, then the reconnect loop), the connection's
// reading thread (OnServerResponse; it alone writes `gameState` and the player's client id) and the
// UI thread (construction, sends, background and foreground, close). Destroy the game manager
// before its layers: the destructor closes the connection and waits for the connect thread, which
// may still report to the layers until then.
class GameManager : public ServerResponseHandler {
public:
    // The id the player's own record carries until the server's answer gives the real one.
    static constexpr int kPlaceholderClientId = 5;

    // Reads the stored name, picture and single-play preference (UI thread), and the servers'
    // addresses: the stored settings "remoteServerHost" (empty by default) and "remoteServerPort"
    // (5002) for the online server, "serverPort" (5002) for the in-process one.
    // Layers are not owned.
    GameManager(CardLayer* cardLayer, ConnectionStatusLayer* statusLayer, ScoreBoardLayer* scoreBoardLayer,
                HUDLayer* hudLayer);
    ~GameManager() override;
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    // Starts the connect thread, once.
    void triggerConnection();
    // The connect thread: the first connection, then a new one after each loss until the close.
    static void* connectThread(void* gameManager);
    // Makes the connection, registers for every server message, connects (the online server, then
    // the in-process one) and, once handshaken, sends the identity, a room-list request and the
    // join request back to back. Every visit to the table connects afresh in that order.
    void initConnectionToServer();

    void OnServerResponse(MsgType type, char* buffer, int length) override;

    // Sends and closes do nothing while the connection does not exist yet.
    void SendMoveCardToServer(int cardId, int fromHandId, int toHandId, bool faceUpForAll, bool faceUpForOwner);
    void SendOKToServer();
    // Also shows the line on the table as the player's own, once it has gone to the server.
    void sendChatMsg(const RfbChatMsgClass& line);
    // The cut by place in the spread deck, on a connection with the extension; false, and nothing
    // sent, without it.
    bool SendCutAtPlaceToServer(int place);
    // Closes the connection, or keeps the connect thread from opening one, and ends reconnecting.
    void closeServerConnection();

    // The app went to the background: pings pause and no reconnect is tried until it comes back.
    void pausePings();
    // The app came back: pings resume, and a connection lost meanwhile is tried again at once.
    void resumePings();
    // UI thread: whether a lost connection is being made again.
    bool isReconnecting();

    // The pauses between reconnect tries, for every game manager made after the call; tests shorten
    // them.
    static void setReconnectDelays(ReconnectBackoff::Duration first, ReconnectBackoff::Duration longest);

    // The current connection; null until the connect thread made it. A reconnect replaces it, so
    // hold it no longer than one call.
    ServerConnection* getConnection();
    // A copy of the player's own record; its id is the server's once the answer has arrived.
    RfbClientInfo getMyInfo();
    int getMyClientId();
    // The table's chat display; not owned, none in a game manager without one.
    ConnectionStatusLayer* getStatusLayer() const { return statusLayer; }

private:
    void onClientIdentity(char* buffer, int length);
    void onGameState(char* buffer, int length);
    void onConnectionLost();
    void onChatFrom(char* buffer, int length);
    void onTurnLimit(char* buffer, int length);
    // On a new handshaken connection: the seat back by its token where the server can give it,
    // else a seat as at first. False when the connection went before the answer came.
    bool askForSeatBack(ServerConnection& server, bool hadSeat);
    // Waits for the server's answer to a reclaim; none when the connection went or closed.
    std::optional<RfbReclaimResult> waitForReclaimAnswer();

    // A new connection, registered for every server message, and stored as the current one; none
    // once closed. The one before is closed first, here, where its threads may be waited for.
    std::shared_ptr<ServerConnection> replaceConnection(const std::string& host, int port, bool localFallback);
    // Remembers where a handshaken connection went, for the reconnects.
    void noteServerReached(ServerConnection& server);
    // Sends identity, room list and join on a handshaken connection.
    void askToBeSeated(ServerConnection& server);
    // Waits for a loss to act on; false once closed.
    bool waitForLoss();
    // Waits `delay`, cut short by a close or by the app's return; false once closed.
    bool pause(ReconnectBackoff::Duration delay);
    // One reconnect: true when the new connection is handshaken and the seat asked for.
    bool reconnectOnce();
    void reconnectLoop();
    std::shared_ptr<ServerConnection> currentConnection();

    // Last game state received; reading thread only.
    RFBGameStateClass gameState;

    std::mutex m_connectionLock;
    std::shared_ptr<ServerConnection> connection;
    bool m_closed = false;

    // Guarded by m_connectionLock; m_linkWake wakes the connect thread.
    std::condition_variable m_linkWake;
    // A loss was reported and not yet acted on.
    bool m_lost = false;
    // The app is in the background.
    bool m_background = false;
    // The app came back while a pause ran: cut it short.
    bool m_foregroundWake = false;
    // A reconnect is under way ("Reconnecting…").
    bool m_reconnecting = false;
    // A state holding the player's own hand arrived since the last (re)connect: there is a seat to
    // lose.
    bool m_seated = false;
    ReconnectBackoff m_backoff;
    // The server's name for the seat, to ask it back after a loss; replaced by every new one.
    std::optional<RfbSeatToken> m_seatToken;
    // The server's answer to the last reclaim, once it came.
    std::optional<RfbReclaimResult> m_reclaimAnswer;
    // The host the last handshaken connection reached, once one did.
    std::string m_reachedHost;
    int m_reachedPort = 0;
    bool m_reachedServer = false;

    CardLayer* cardLayer;
    ConnectionStatusLayer* statusLayer;
    ScoreBoardLayer* scoreBoardLayer;
    HUDLayer* hudLayer;

    std::mutex m_myInfoLock;
    std::unique_ptr<RfbClientInfo> myInfo;

    bool m_singlePlayer;
    std::string m_remoteHost;
    int m_remotePort;
    int m_serverPort;
    std::thread m_connectThread;
};
