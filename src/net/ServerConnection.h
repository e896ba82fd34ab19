#pragma once

#include "net/MsgType.h"
#include "net/RfbChatMsgClass.h"
#include "net/RfbClientInfo.h"
#include "net/RfbMessage.h"
#include "net/ServerResponseHandler.h"
#include "net/Transport.h"

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The client's end of the protocol, run by the frame loop on the UI thread: no thread of its own,
// no lock. initialize() starts connecting to the remote game server; each update() then moves the
// connection on without waiting: the connect, falling back to the app's own server when the remote
// one cannot be reached, the version handshake, then reading and handing every whole message to the
// handler registered for its type, a ping once a second of the game clock, and the loss when the
// server has been silent for more than 50 seconds or closed the connection.
//
// The app's own server is reached through a transport made by the local link (the in-memory pair);
// without one, through TCP on 127.0.0.1 at `localPort`.
//
// A server that offers the negotiated extension (docs/protocol.md) is answered with the extended
// version text, and the connection then frames and sends the extension's messages too; with any
// other server it speaks the base protocol only.
//
// A server of a cluster may send a person who asked for an opponent to another server where
// somebody waits (rfbGoToServer): the connection then goes there by itself, identifies itself
// again and presents the ticket in place of the join (or, when it asked for a seat back or gave a
// friend's code, sends that there again); a ticket refused there is followed by the room list and the join as at first. Its handlers see the new server's identity answer and what
// follows, nothing of the move itself. connectedHost() stays the server first reached (the
// cluster's balancer), where a reconnect goes.
//
// Sends queue their bytes on the transport; they leave at the end of the update that runs next, or
// of the one under way. A handler may send and may close the connection; the connection must not
// be destroyed inside one of its own handlers.
class ServerConnection {
public:
    using TransportMaker = std::function<std::unique_ptr<Transport>()>;

    static constexpr int kDefaultPort = 5002;
    static constexpr const char* kLocalHost = "127.0.0.1";
    // The loss is reported once the server's last ping is more than this many seconds old.
    static constexpr time_t kServerSilenceLimit = 50;

    // Values of getState().
    static constexpr int kStateConnecting = 0;
    static constexpr int kStateHandshaken = 3;
    static constexpr int kStateLost = 4;

    // `remoteHost` on `port` is tried first (an empty name cannot be resolved, so the local server
    // is used at once), then the app's own server: through `localLink` when given, else TCP on
    // 127.0.0.1 at `localPort` (-1: at `port`). Without `localFallback` only the first is tried:
    // a reconnect goes back to the server that holds the seat, not to another one.
    explicit ServerConnection(std::string remoteHost = "", int port = kDefaultPort, bool localFallback = true,
                              int localPort = -1, TransportMaker localLink = {});
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Goes straight to the app's own server, as a reconnect to it does.
    void skipRemote() { m_tryRemote = false; }

    // Starts connecting; returns at once. update() goes on with it.
    void initialize();
    // One frame's work: the connect and handshake under way, what arrived, the ping and the silence
    // check, and what was queued. Nothing after a close.
    void update();
    // Whether the connect or the handshake is still under way.
    bool isConnecting() const { return m_phase == Phase::Opening || m_phase == Phase::Handshake; }

    // Sets or replaces the handler for `type`; a null handler removes it. Not owned.
    void registerForOnServerResponse(MsgType type, ServerResponseHandler* handler);

    // rfbClientIdentity: the 8-byte header (length 40) and the encoded record.
    void RequestClientInfo(RfbClientInfo* info);
    void requestRoomList();
    void requestJoinRoom(int roomId, int mode);
    void sendMoveCardMsg(int cardId, int fromHandId, int toHandId, bool faceUpForAll, bool faceUpForOwner);
    void sendOkMsg();
    void sendChatMsg(const RfbChatMsgClass& line);
    // The extension's requests; false, and nothing sent, on a connection without it.
    bool sendReclaimSeat(const RfbSeatToken& token);
    bool sendCutAtPlace(int place);
    // Any other request of the extension, as a record.
    bool sendExtension(const RfbMessage& message);
    // Whether the handshake turned the extension on.
    bool hasExtension() const { return m_extension; }

    // The player's key (docs/protocol.md, "Player keys and records"): makes the proof of the key
    // over a server's challenge. With one, a connection on the extension asks for a challenge
    // right after the handshake and answers it by itself; the key never leaves the prover.
    using KeyProver = std::function<RfbKeyProofMsg(const RfbKeyChallengeBytes&)>;
    void setKeyProver(KeyProver prover) { m_keyProver = std::move(prover); }
    // The server's answer to the proof; none before it (or without a prover or the extension).
    std::optional<RfbKeyResult> keyResult() const { return m_keyResult; }
    // rfbLeaderboardRequest; false, and nothing sent, on a connection without the extension. The
    // answer goes to the handler of rfbLeaderboard.
    bool requestLeaderboard();

    // While paused no ping is sent and the server's silence is not watched.
    void pausePingThread();
    void resumePingThread();

    // Ends the connection; a close made here is no loss, so nothing is reported.
    void closeConnection();
    // State 4, then the handler for rfbSocketDisconnected, if any, with (10, null, 0).
    void socketGotDisconnected();

    int getState() const { return m_state; }
    bool isPingEnabled() const { return pingEnabled; }
    time_t getLastPingTime() const { return lastPingTime; }
    // The socket descriptor, or -1 without one (the in-memory pair, or before a transport exists).
    int getSocket() const;
    // Whether the connection was made to the app's own server after the remote one could not be
    // reached.
    bool usedLocalFallback() const { return m_usedLocalFallback; }
    // Whether the app's own server was reached through the local link rather than a port.
    bool usedLocalLink() const { return m_usedLocalFallback && static_cast<bool>(m_localLink); }
    // The host the connection was made to: the remote host, or 127.0.0.1 after the fallback.
    std::string connectedHost() const { return m_usedLocalFallback ? kLocalHost : m_remoteHost; }
    int connectedPort() const { return m_usedLocalFallback ? m_localPort : m_port; }
    // The server a redirect took the connection to, HOST:PORT; empty when none did.
    const std::string& redirectedTo() const { return m_redirectedTo; }

private:
    enum class Phase { Idle, Opening, Handshake, Open, Closed };

    // Makes the transport of the next way to try; false when none is left.
    bool openNextWay();
    void advanceOpening();
    void advanceHandshake();
    // Hands every whole message received to its handler.
    void dispatchReceived();
    // `message` is none when the bytes frame but make no record.
    void dispatch(MsgType type, int length, const std::optional<RfbMessage>& message);
    // The key exchange's messages, answered here; false for every other.
    bool answeredHere(MsgType type, const std::optional<RfbMessage>& message);
    void pingAndWatch();
    // Sends what was queued, taking in what arrived meanwhile; a failed transport is the loss.
    void pollTransport();
    // The end of a connection this side did not close: reported once.
    void lose();
    void send(const char* bytes, int length);
    void send(const RfbMessage& message);
    ServerResponseHandler* handlerFor(MsgType type) const;
    // Goes to the server a redirect names, with its ticket.
    void followRedirect(const RfbGoToServerMsg& message);
    // After the handshake with the server a redirect named: identity, then the ticket.
    void presentTicket();
    void onTicketResult(RfbTicketResult result);

    const std::string m_remoteHost;
    const int m_port;
    const bool m_localFallback;
    const int m_localPort;
    const TransportMaker m_localLink;
    bool m_tryRemote = true;
    // The ways tried so far: 0 none, 1 the remote server, 2 the app's own.
    int m_waysTried = 0;
    bool m_usedLocalFallback = false;

    Phase m_phase = Phase::Idle;
    std::unique_ptr<Transport> m_transport;
    int m_state = kStateConnecting;
    bool pingEnabled = false;
    bool m_extension = false;
    time_t lastPingTime = 0;
    time_t m_lastPingSent = 0;
    bool m_queued = false;

    std::map<MsgType, ServerResponseHandler*> handlers;
    KeyProver m_keyProver;
    std::optional<RfbKeyResult> m_keyResult;

    // What was last sent to be seated, sent again where a redirect leads; the ticket while it is
    // on its way there.
    std::optional<RfbClientInfo> m_identitySent;
    std::optional<RfbRequestJoinRoomMsg> m_joinSent;
    // The last request for a seat (a join, a reclaim, a friend's code): where a redirect leads, a
    // join becomes the ticket, and anything else is sent again as it was (the seat token or the
    // code lets the person in there).
    std::optional<RfbMessage> m_seatRequest;
    std::optional<RfbTicket> m_ticket;
    std::string m_redirectedTo;

    // What arrived and is not yet handed over, from m_inStart on.
    std::vector<char> m_in;
    std::size_t m_inStart = 0;
    // One whole message while its handler runs, rfbMaxMessageSize bytes.
    std::vector<char> m_receiveBuffer;
};
