/*
 * Runs a client connection as a state machine that the frame loop steps through Idle, Opening,
 * Handshake, Open and Closed. Received bytes gather in m_in, are cut into messages by
 * dispatchReceived(), and go either to the connection's own logic (pings, redirects, tickets,
 * keys) or to a registered handler. Sends only queue bytes on the transport, and m_queued tells
 * update() to poll once more before the frame ends. Handlers run inside these steps and may close
 * the connection, so the phase is checked again after each step that can call one.
 */
#include "net/ServerConnection.h"

#include "net/MessageCodec.h"
#include "net/RfbProtocol.h"
#include "net/TcpTransport.h"
#include "net/WebSocketTransport.h"
#include "util/Clock.h"
#include "util/ServerLog.h"

#include <cstring>

ServerConnection::ServerConnection(std::string remoteHost, int port, bool localFallback, int localPort,
                                   TransportMaker localLink)
    : m_remoteHost(std::move(remoteHost)), m_port(port), m_localFallback(localFallback),
      m_localPort(localPort < 0 ? port : localPort), m_localLink(std::move(localLink)),
      m_receiveBuffer(rfbMaxMessageSize)
{
}

ServerConnection::~ServerConnection()
{
    closeConnection();
}

void ServerConnection::initialize()
{
    // Closed is not Idle, so an object connects once; a later call does nothing.
    if (m_phase != Phase::Idle) {
        return;
    }
    m_state = kStateConnecting;
    // Counting the remote server as tried makes openNextWay() start with the app's own server,
    // which its second condition then allows even without `localFallback`.
    if (!m_tryRemote) {
        m_waysTried = 1;
    }
    if (openNextWay()) {
        advanceOpening();
    }
}

// m_waysTried only moves forward, so no way is tried twice. The old transport is closed first,
// which also leaves none behind when the result is false.
bool ServerConnection::openNextWay()
{
    if (m_transport) {
        m_transport->close();
        m_transport.reset();
    }
    if (m_waysTried == 0) {
        m_waysTried = 1;
#ifdef __EMSCRIPTEN__
        // A page's online server is the one that served it, through its WebSocket.
        m_transport = std::make_unique<WebSocketTransport>(WebSocketTransport::urlForPage());
#else
        m_transport = std::make_unique<TcpTransport>(m_remoteHost, m_port);
#endif
        m_phase = Phase::Opening;
        return true;
    }
    if (m_waysTried == 1 && (m_localFallback || !m_tryRemote)) {
        m_waysTried = 2;
        m_usedLocalFallback = true;
        // The local link may return null; that counts as no way left, with no TCP attempt in its
        // place.
        m_transport = m_localLink ? m_localLink() : std::make_unique<TcpTransport>(kLocalHost, m_localPort);
        if (m_transport) {
            m_phase = Phase::Opening;
            return true;
        }
    }
    return false;
}

void ServerConnection::advanceOpening()
{
    // Another round comes only after a failure that left a further way to try. When the remote
    // server fails and the local link opens at once, both happen in this one call.
    while (m_phase == Phase::Opening) {
        const IoResult opened = m_transport ? m_transport->open() : IoResult::Error;
        if (opened == IoResult::NotReady) {
            return;
        }
        if (opened == IoResult::Done) {
            m_phase = Phase::Handshake;
            return;
        }
        // A ticket still held means this opening belongs to a redirect. Without this branch the
        // code below could fall back to the app's own server, where the ticket means nothing.
        if (m_ticket) {
            // The server a redirect named cannot be reached: as good as a lost connection, and the
            // reconnect goes to the server first reached.
            m_ticket.reset();
            ServerLog::log(LOGLEVEL_INFO, "could not connect to the server " + m_redirectedTo);
            m_transport.reset();
            m_phase = Phase::Closed;
            socketGotDisconnected();
            return;
        }
        // Worked out before openNextWay() moves m_waysTried on.
        const bool wasRemote = m_waysTried == 1 && m_tryRemote;
        if (wasRemote && m_localFallback) {
            ServerLog::log(LOGLEVEL_INFO, "connection error trying to connect to locals");
        } else if (m_waysTried == 2) {
            ServerLog::log(LOGLEVEL_INFO, "connection error:Could not event connect to the local host");
        }
        if (!openNextWay()) {
            // Cleared so that connectedHost() names the remote server again after both ways
            // failed.
            m_usedLocalFallback = false;
            ServerLog::log(LOGLEVEL_INFO, "could not connect to the server");
            m_phase = Phase::Closed;
            socketGotDisconnected();
            return;
        }
    }
}

void ServerConnection::advanceHandshake()
{
    // The poll can end in a loss, so the phase is checked again. The 12 bytes may arrive in
    // pieces: with 7 there, they stay in m_in until a later frame brings the other 5.
    pollTransport();
    if (m_phase != Phase::Handshake || m_in.size() - m_inStart < static_cast<std::size_t>(sz_rfbProtocolVersionMsg)) {
        return;
    }
    const ProtocolVersion offered = RfbProtocol::versionOf(m_in.data() + m_inStart);
    // Stepping over the version text lets messages that came in the same read be framed from their
    // first byte.
    m_inStart += sz_rfbProtocolVersionMsg;
    m_extension = offered == ProtocolVersion::Extended;
    const std::string own = m_extension ? RfbProtocol::extendedVersionMessage() : RfbProtocol::versionMessage();
    // Queued before anything else, so the version answer is ahead of the key request and the
    // ticket.
    send(own.data(), sz_rfbProtocolVersionMsg);
    if (offered == ProtocolVersion::Other) {
        ServerLog::log(LOGLEVEL_INFO, "*******Protocol versions are different*********");
    }
    m_phase = Phase::Open;
    m_state = kStateHandshaken;
    pingEnabled = true;
    // The silence is counted from here; left at 0, the time would look more than 50 seconds old at
    // the first check.
    lastPingTime = Clock::now();
    // The first ping goes out with the version text, then one a second.
    m_lastPingSent = lastPingTime - 1;
    // A redirect brings the connection through here a second time, and the first server's answer
    // does not count for the next one.
    m_keyResult.reset();
    if (m_extension && m_keyProver) {
        // Before anything that seats the player, so the game begun there is theirs.
        send(RfbKeyChallengeMsg{});
    }
    if (m_ticket) {
        presentTicket();
    }
}

void ServerConnection::followRedirect(const RfbGoToServerMsg& message)
{
    if (!m_extension || m_usedLocalFallback) {
        return;
    }
    m_redirectedTo = message.host + ":" + std::to_string(message.port);
    ServerLog::log(LOGLEVEL_INFO, "going to the server " + m_redirectedTo);
    if (m_transport) {
        m_transport->close();
    }
    // What the first server still had on its way is of no use any more.
    m_in.clear();
    m_inStart = 0;
    // Set before the opening starts: the ticket is what tells advanceOpening() and
    // advanceHandshake() that they are working for a redirect.
    m_ticket = message.ticket;
    m_transport = std::make_unique<TcpTransport>(message.host, message.port);
    // Leaving Open also stops the loop in dispatchReceived() that led here, so it does not go on
    // with the old server's messages.
    m_phase = Phase::Opening;
    pingEnabled = false;
    advanceOpening();
}

void ServerConnection::presentTicket()
{
    const RfbTicket ticket = *m_ticket;
    // Taken out before use, or a later handshake would present the same ticket again.
    m_ticket.reset();
    if (m_identitySent) {
        send(RfbClientIdentityMsg{*m_identitySent});
    }
    // Having sent no seat request counts as a join. A reclaim or a friend's code is repeated
    // instead of the ticket.
    const bool joined = !m_seatRequest || std::holds_alternative<RfbRequestJoinRoomMsg>(*m_seatRequest);
    if (m_extension && !joined) {
        send(*m_seatRequest);
    } else if (m_extension) {
        send(RfbPresentTicketMsg{ticket});
    } else {
        // A server without the extension cannot take a ticket, so this goes on at once as if it
        // had refused.
        onTicketResult(RfbTicketResult::Refused);
    }
}

void ServerConnection::onTicketResult(RfbTicketResult result)
{
    if (result == RfbTicketResult::Seated) {
        return;
    }
    // Not let in by the ticket: seated as anywhere else, here.
    send(RfbRequestRoomListMsg{});
    // m_joinSent is empty when the person never sent a join through requestJoinRoom(); then an
    // opponent is asked for, with room id 0.
    send(m_joinSent ? *m_joinSent : RfbRequestJoinRoomMsg{rfbJoinModeOpponent, 0});
}

void ServerConnection::update()
{
    // The cases fall through, so a quick server can take the connection from connecting to its
    // first dispatched messages in one frame.
    switch (m_phase) {
    case Phase::Idle:
    case Phase::Closed:
        return;
    case Phase::Opening:
        advanceOpening();
        if (m_phase != Phase::Handshake) {
            return;
        }
        [[fallthrough]];
    case Phase::Handshake:
        advanceHandshake();
        if (m_phase != Phase::Open) {
            return;
        }
        [[fallthrough]];
    case Phase::Open:
        break;
    }
    pollTransport();
    dispatchReceived();
    if (m_phase == Phase::Open) {
        pingAndWatch();
    }
    // What the handlers and the ping queued leaves in this frame, not the next.
    if (m_phase == Phase::Open && m_queued) {
        pollTransport();
    }
}

void ServerConnection::pollTransport()
{
    if (!m_transport || (m_phase != Phase::Open && m_phase != Phase::Handshake)) {
        return;
    }
    // Cleared before the poll, which sends what is queued so far. A handler that sends afterwards
    // raises it again, and update() then polls a second time.
    m_queued = false;
    // The buffer is emptied only when all of it is used up; the start of an unfinished message
    // stays where m_inStart points.
    if (m_inStart > 0 && m_inStart == m_in.size()) {
        m_in.clear();
        m_inStart = 0;
    }
    const IoResult polled = m_transport->poll(m_in);
    if (polled == IoResult::Disconnected || polled == IoResult::Error) {
        // What arrived before the end is still handed over.
        dispatchReceived();
        lose();
    }
}

void ServerConnection::dispatchReceived()
{
    // The one place where the client cuts and decodes what the server sent.
    while (m_phase == Phase::Open && m_inStart < m_in.size()) {
        // Made anew in each round and not used after dispatch(), because a handler's close or a
        // redirect can change what lies behind it.
        const std::span<const char> input(m_in.data() + m_inStart, m_in.size() - m_inStart);
        MessageCodec::Decoded decoded = MessageCodec::decodeFirst(FrameReceiver::Client, input, m_extension);
        const FrameCut& message = decoded.cut;
        if (message.kind == FrameCut::Incomplete) {
            break;
        }
        if (message.kind == FrameCut::UnknownType) {
            // Dropped, and the next byte read as a new type.
            ++m_inStart;
            continue;
        }
        if (message.kind == FrameCut::BadLength) {
            // No peer sends such a length and the stream cannot be framed past it.
            m_in.clear();
            m_inStart = 0;
            lose();
            return;
        }
        // The handler gets a copy, as m_in may be cleared or grow while it runs. This relies on
        // the codec cutting no message longer than the rfbMaxMessageSize bytes of the buffer.
        std::memcpy(m_receiveBuffer.data(), input.data(), static_cast<std::size_t>(message.length));
        // Moved on before the dispatch, so the message is already used up whatever the handler
        // does.
        m_inStart += static_cast<std::size_t>(message.length);
        // Other kinds that reach this point are consumed without anyone being told.
        if (message.kind == FrameCut::Message) {
            dispatch(message.frame->type, message.length, decoded.message);
        }
    }
    if (m_inStart > 0 && m_inStart == m_in.size()) {
        m_in.clear();
        m_inStart = 0;
    }
}

void ServerConnection::dispatch(MsgType type, int length, const std::optional<RfbMessage>& message)
{
    if (type == rfbPing) {
        // Only a ping renews this time; other messages do not count as a sign that the server is
        // alive.
        lastPingTime = Clock::now();
        return;
    }
    // A move to another server of the cluster is the connection's own business.
    if (const auto* goTo = message ? std::get_if<RfbGoToServerMsg>(&*message) : nullptr) {
        followRedirect(*goTo);
        return;
    }
    if (const auto* ticket = message ? std::get_if<RfbTicketResultMsg>(&*message) : nullptr) {
        onTicketResult(ticket->result);
        return;
    }
    if (answeredHere(type, message)) {
        return;
    }
    // Whoever uses the connection must register a handler for every type the server may send that
    // is not consumed above. The close that follows otherwise is not reported as a loss.
    ServerResponseHandler* handler = handlerFor(type);
    if (handler == nullptr) {
        // Nobody to give it to: the connection ends here, as the reading loop always ended.
        closeConnection();
        return;
    }
    // For an identity of 48 bytes the handler is told 40, though the pointer still starts at the
    // 8-byte header.
    const int handed = type == rfbClientIdentity ? length - sz_rfbClientIdentityHeader : length;
    if (message) {
        handler->OnServerMessage(*message, m_receiveBuffer.data(), handed);
    } else {
        handler->OnServerResponse(type, m_receiveBuffer.data(), handed);
    }
}

bool ServerConnection::answeredHere(MsgType type, const std::optional<RfbMessage>& message)
{
    if (type == rfbKeyChallenge) {
        const auto* challenge = message ? std::get_if<RfbKeyChallengeMsg>(&*message) : nullptr;
        // Without a prover, or when the challenge made no record, no proof is sent, but the
        // message still counts as dealt with.
        if (challenge != nullptr && m_keyProver) {
            send(m_keyProver(challenge->challenge));
        }
        return true;
    }
    if (type == rfbKeyResult) {
        if (const auto* result = message ? std::get_if<RfbKeyResultMsg>(&*message) : nullptr) {
            // Kept even when a handler also gets the message, so keyResult() works either way.
            // Returning true without a handler keeps dispatch() from closing the connection.
            m_keyResult = result->result;
        }
        // Handed on only to a handler that asked for it.
        return handlerFor(type) == nullptr;
    }
    // A note for whoever keeps count of recorded deals; nobody needs to.
    return type == rfbDealRecorded && handlerFor(type) == nullptr;
}

void ServerConnection::pingAndWatch()
{
    if (!pingEnabled) {
        return;
    }
    const time_t now = Clock::now();
    // With the server's last ping at 100, a check at 150 is still quiet (100 < 100 fails) and one
    // at 151 reports the loss (100 < 101).
    if (now - m_lastPingSent >= 1) {
        m_lastPingSent = now;
        send(RfbPingMsg{});
        // Reported at each ping while the silence lasts, as long as the connection is kept.
        if (lastPingTime < now - kServerSilenceLimit) {
            socketGotDisconnected();
        }
    }
}

void ServerConnection::lose()
{
    // When a handler has already closed the connection, the poll that called it still ends up
    // here; returning keeps that close from being reported as a loss.
    if (m_phase == Phase::Closed && !m_transport) {
        return;
    }
    // Read before the phase changes. A failure while still opening is reported by
    // advanceOpening(), not here.
    const bool wasOpen = m_phase == Phase::Open || m_phase == Phase::Handshake;
    if (m_transport) {
        m_transport->close();
        m_transport.reset();
    }
    m_phase = Phase::Closed;
    if (wasOpen) {
        socketGotDisconnected();
    }
}

void ServerConnection::socketGotDisconnected()
{
    // Neither the phase nor the transport is touched, so after a report of silence the connection
    // stays open and goes on pinging.
    m_state = kStateLost;
    ServerResponseHandler* handler = handlerFor(rfbSocketDisconnected);
    if (handler != nullptr) {
        handler->OnServerResponse(rfbSocketDisconnected, nullptr, 0);
    }
}

void ServerConnection::registerForOnServerResponse(MsgType type, ServerResponseHandler* handler)
{
    if (handler == nullptr) {
        // Erased rather than stored as null, so a missing entry is the one sign that nobody
        // handles the type.
        handlers.erase(type);
    } else {
        handlers[type] = handler;
    }
}

ServerResponseHandler* ServerConnection::handlerFor(MsgType type) const
{
    auto it = handlers.find(type);
    return it == handlers.end() ? nullptr : it->second;
}

void ServerConnection::send(const char* bytes, int length)
{
    // Outside Handshake and Open the bytes are dropped without notice, not kept for later.
    // Handshake is allowed because the version answer is sent in that phase.
    if (!m_transport || length <= 0 || (m_phase != Phase::Open && m_phase != Phase::Handshake)) {
        return;
    }
    m_transport->queue(bytes, static_cast<std::size_t>(length));
    m_queued = true;
}

void ServerConnection::send(const RfbMessage& message)
{
    if (std::holds_alternative<RfbRequestJoinRoomMsg>(message) || std::holds_alternative<RfbReclaimSeatMsg>(message) ||
        std::holds_alternative<RfbJoinByCodeMsg>(message)) {
        // Noted even if the bytes are then dropped. The latest request wins: a join after a
        // reclaim makes presentTicket() use the ticket again.
        m_seatRequest = message;
    }
    // A message too long for any buffer encodes to nothing, and nothing of it goes out.
    const std::string bytes = MessageCodec::encoded(message);
    send(bytes.data(), static_cast<int>(bytes.size()));
}

void ServerConnection::RequestClientInfo(RfbClientInfo* info)
{
    // Kept so that presentTicket() can identify the player to the next server; `info` must not be
    // null.
    m_identitySent = *info;
    send(RfbClientIdentityMsg{*info});
}

void ServerConnection::requestRoomList()
{
    send(RfbRequestRoomListMsg{});
}

void ServerConnection::requestJoinRoom(int roomId, int mode)
{
    // The record takes the mode first, the reverse of this method's parameters. The join is kept
    // apart from m_seatRequest, which a reclaim or a friend's code may overwrite.
    m_joinSent = RfbRequestJoinRoomMsg{mode, roomId};
    send(*m_joinSent);
}

void ServerConnection::sendMoveCardMsg(int cardId, int fromHandId, int toHandId, bool faceUpForAll,
                                       bool faceUpForOwner)
{
    // The card id comes third in the record but first in the parameters.
    send(RfbCardMovedMsg{fromHandId, toHandId, cardId, faceUpForAll, faceUpForOwner});
}

void ServerConnection::sendOkMsg()
{
    send(RfbOkMsg{});
}

void ServerConnection::sendChatMsg(const RfbChatMsgClass& line)
{
    send(RfbChatMsg{line});
}

bool ServerConnection::sendReclaimSeat(const RfbSeatToken& token)
{
    // The flag is false until a handshake turns it on. True as a result says that the extension
    // was agreed, not that the bytes have left.
    if (!m_extension) {
        return false;
    }
    send(RfbReclaimSeatMsg{token});
    return true;
}

bool ServerConnection::sendCutAtPlace(int place)
{
    if (!m_extension) {
        return false;
    }
    send(RfbCutAtPlaceMsg{place});
    return true;
}

bool ServerConnection::sendExtension(const RfbMessage& message)
{
    if (!m_extension) {
        return false;
    }
    // Going through send() means a friend's code given here is also remembered for a redirect.
    send(message);
    return true;
}

bool ServerConnection::requestLeaderboard()
{
    if (!m_extension) {
        return false;
    }
    send(RfbLeaderboardRequestMsg{});
    return true;
}

void ServerConnection::pausePingThread()
{
    pingEnabled = false;
}

void ServerConnection::resumePingThread()
{
    // The silence is still counted from the server's last ping, the pause included. While paused,
    // update() goes on taking pings in.
    pingEnabled = true;
}

void ServerConnection::closeConnection()
{
    if (m_transport) {
        // What was queued still goes out first, as a send before the close always did.
        if (m_phase == Phase::Open && m_queued) {
            // Whatever arrives during this last poll is thrown away, and its result is not looked
            // at.
            std::vector<char> ignored;
            m_transport->poll(ignored);
        }
        m_transport->close();
        m_transport.reset();
    }
    // Set even without a transport, so a connection closed before it was started can no longer be
    // initialized.
    m_phase = Phase::Closed;
}

int ServerConnection::getSocket() const
{
    return m_transport ? m_transport->descriptor() : -1;
}
