#pragma once

#include "net/CallbackResponseHandler.h"
#include "net/MsgType.h"
#include "net/ReconnectBackoff.h"
#include "net/RfbChatMsgClass.h"
#include "net/RfbClientInfo.h"
#include "net/ServerConnection.h"
#include "screens/GameView.h"
#include "screens/GameViewListener.h"
#include "screens/TableActions.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Joins one visit to the game table to the server, on the UI thread, with no thread of its own:
// update(), once a frame, moves the connection on. It connects (the online server, then the app's
// own), asks to be seated, and then, as the connection's only handler (through a callback
// handler), takes every server message, decoded, into the one view of the table (GameView) and
// tells its listeners, the layers, what changed. The layers send the player's moves, confirmations
// and chat lines through TableActions; it knows nothing of them.
//
// When the connection is lost, it reconnects by itself, with growing pauses between tries
// (ReconnectBackoff, counted in frame time), to the server it had reached; the view says
// "Reconnecting…" meanwhile. On a server with the negotiated extension the seat is asked back with
// the seat token the server gave (kept in memory only, never stored or logged); otherwise, or when
// the seat could not be kept, the player is seated again with identity, room list and join, and told
// so. While the app is in the background no try is made; coming back starts one at once.
class GameManager : public TableActions {
public:
    // The id the player's own record carries until the server's answer gives the real one.
    static constexpr int kPlaceholderClientId = 5;
    // How long an answer to a reclaim may take before the connection counts as lost, in seconds.
    static constexpr float kReclaimAnswerLimit = 15.0f;
    // How often a reclaim is tried again while the server still holds the seat's earlier
    // connection: a little past the server's 50 seconds of silence, at the first pause apart.
    static constexpr int kReclaimTriesWhileStillConnected = 60;

    // Reads the stored name, picture and single-play preference, and the servers' addresses: the
    // stored settings "remoteServerHost" (empty by default) and "remoteServerPort" (5002) for the
    // online server, "serverPort" (5002) for the app's own when it is reached over TCP.
    GameManager();
    ~GameManager() override;
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    // The way to the app's own server without a port (the in-memory pair); without one it is
    // reached over TCP on 127.0.0.1 at "serverPort". Set before triggerConnection.
    void setLocalServer(ServerConnection::TransportMaker link) { m_localLink = std::move(link); }

    // Told of every change of the view, in the order added. Not owned.
    void addListener(GameViewListener* listener);
    void removeListener(GameViewListener* listener);
    const GameView& getView() const { return m_view; }

    // Starts the first connection, once; update() goes on with it.
    void triggerConnection();
    // One frame: the connection's work, then the seat, the losses and the reconnects. `dt` is the
    // frame's time in seconds; the pauses between reconnect tries count it down.
    void update(float dt);

    // The connection's messages, as its handler hands them over: the loss, and a message whose
    // bytes make no record.
    void OnServerResponse(MsgType type, char* buffer, int length);
    // A decoded message; `length` is what the connection hands a handler for it.
    void OnServerMessage(const RfbMessage& message, char* buffer, int length);

    void SendMoveCardToServer(int cardId, int fromHandId, int toHandId, bool faceUpForAll,
                              bool faceUpForOwner) override;
    void SendOKToServer() override;
    void sendChatMsg(const RfbChatMsgClass& line) override;
    bool SendCutAtPlaceToServer(int place) override;
    // Closes the connection and ends reconnecting.
    void closeServerConnection();

    // The app went to the background: pings pause and no reconnect is tried until it comes back.
    void pausePings();
    // The app came back: pings resume, and a connection lost meanwhile is tried again at once.
    void resumePings();
    // Whether a lost connection is being made again.
    bool isReconnecting() const { return m_reconnecting; }
    // Whether this table plays the computer on the device's own server rather than looking for a
    // person online (the stored preference when the manager was made).
    bool playsComputer() const { return m_singlePlayer; }

    // The pauses between reconnect tries, for every game manager made after the call; tests shorten
    // them.
    static void setReconnectDelays(ReconnectBackoff::Duration first, ReconnectBackoff::Duration longest);

    // The current connection; null until triggerConnection. A reconnect replaces it, so hold it no
    // longer than one call.
    ServerConnection* getConnection() { return m_connection.get(); }
    // The player's own record; its id is the server's once the answer has arrived.
    RfbClientInfo getMyInfo() const { return m_myInfo; }
    int getMyClientId() const { return m_myInfo.clientId; }

private:
    enum class Phase {
        Idle,
        // The connect and handshake under way.
        Connecting,
        // Seated, or asked to be; messages flow.
        Playing,
        // Waiting out the pause before the next reconnect.
        Pausing,
        // Waiting for the server's answer to a reclaim.
        Reclaiming,
        // The server still holds the seat's earlier connection: waiting to ask again.
        ReclaimPause,
        Closed,
    };

    // `length` is the identity's payload length, which must be that of one record.
    void onClientIdentity(const RfbClientInfo& client, int length);
    void onGameState(const RFBGameStateClass& state);
    void onConnectionLost();
    void onChatFrom(const RfbChatFromMsg& from);
    // A broken identity answer ends the connection as a loss.
    void protocolError();
    void tell(GameViewListener::Change change);
    void setLink(GameView::Link link, bool seatLost = false);

    // A new connection, registered for every server message and started; the one before goes.
    void connect(const std::string& host, int port, bool localFallback, bool localOnly);
    // The handshake is done: a seat as at first, or after a loss the seat back.
    void onHandshaken();
    void askToBeSeated(ServerConnection& server);
    // On a reconnect: the seat back by its token where the server can give it, else a seat as at
    // first.
    void askForSeatBack(ServerConnection& server);
    void sendReclaim();
    void onReclaimAnswer(RfbReclaimResult answer);
    // Gives up on the seat: seated again at a new table.
    void joinAfresh();
    void startReconnect();
    void reconnectOnce();

    // Registered with every connection for every server message.
    CallbackResponseHandler m_handler;
    GameView m_view;
    std::vector<GameViewListener*> m_listeners;
    ServerConnection::TransportMaker m_localLink;
    std::unique_ptr<ServerConnection> m_connection;
    Phase m_phase = Phase::Idle;
    bool m_firstConnection = true;
    // A loss was reported and not yet acted on.
    bool m_lossPending = false;
    bool m_background = false;
    bool m_reconnecting = false;
    // Seconds left of the pause under way, or of the wait for a reclaim's answer.
    float m_waitLeft = 0.0f;
    int m_reclaimTries = 0;
    // A state holding the player's own hand arrived since the last (re)connect: there is a seat to
    // lose.
    bool m_seated = false;
    bool m_hadSeat = false;
    ReconnectBackoff m_backoff;
    ReconnectBackoff::Duration m_firstDelay;
    // The server's name for the seat, to ask it back after a loss; replaced by every new one.
    std::optional<RfbSeatToken> m_seatToken;
    std::optional<RfbReclaimResult> m_reclaimAnswer;
    // Where the last handshaken connection went, once one did.
    std::string m_reachedHost;
    int m_reachedPort = 0;
    bool m_reachedServer = false;
    bool m_reachedLocalLink = false;

    RfbClientInfo m_myInfo;
    bool m_singlePlayer;
    std::string m_remoteHost;
    int m_remotePort;
    int m_serverPort;
};
