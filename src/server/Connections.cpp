/*
 * Carries clients from accept to close. Bytes come in through readable() or the polling of
 * streams, runPass() hands the decoded messages to the lobby, and what the lobby sends back is
 * queued per connection and written at the end of the pass. Closing takes two steps: markClosing()
 * only marks, and freeClosed() erases the record later, so references held further up the call
 * stack stay valid. The work lists hold ids rather than pointers, and an id is looked up again
 * before its connection is used.
 */
#include "server/Connections.h"

#include "net/MessageCodec.h"
#include "server/Lobby.h"
#include "server/LogLines.h"
#include "server/ServerMetrics.h"
#include "server/StreamLink.h"
#include "util/Clock.h"
#include "util/ServerLog.h"

#include <cstdio>
#include <optional>

namespace {

constexpr std::size_t kScratchSize = 65536;

void debug(const char* line)
{
    ServerLog::log(LOGLEVEL_DEBUG, line);
}

void logReader(const MessageFrame& frame, const char* what)
{
    // The level is tested before the text is put together, so a message costs no string building
    // while debug lines are off.
    if (ServerLog::enabled(LOGLEVEL_DEBUG)) {
        ServerLog::log(LOGLEVEL_DEBUG, std::string(LogLines::kReaderPrefix) + frame.name + what);
    }
}

std::string clientText(int id)
{
    return "client " + std::to_string(id);
}

} // namespace

// m_scratch and m_encoded are allocated once and shared by all connections, so calls into this
// class must not overlap: a second read or encoding would overwrite the first.
Connections::Connections(Lobby& lobby, ServerMetrics& metrics, Settings settings, std::function<void()> requestPass)
    : m_lobby(lobby), m_metrics(metrics), m_settings(settings), m_requestPass(std::move(requestPass)),
      m_lastPingAllTime(Clock::now()), m_scratch(kScratchSize), m_encoded(rfbMaxMessageSize)
{
}

Connections::~Connections() = default;

void Connections::wantPass()
{
    // Inside a pass no request is made, because runPass() tells its caller by its return value
    // whether another pass must follow.
    if (!m_inPass && m_requestPass) {
        m_requestPass();
    }
}

// An id already in use is refused without a word; the two limits tell the client why. The total is
// checked before the address, so a connection refused for the total takes no address slot. Since
// the link is owned by the parameter, a refusal also ends the link.
bool Connections::open(int id, std::unique_ptr<ClientLink> link, const std::string& address)
{
    debug(LogLines::kNewConnection);
    debug(LogLines::kAfterAccept);
    if (m_connections.count(id) != 0) {
        return false;
    }
    if (static_cast<int>(m_connections.size()) >= m_settings.maxConnections) {
        m_capRefusals.log(LOGLEVEL_INFO, LogLines::kRefusedAtCap, Clock::now());
        m_metrics.connectionRefused(ConnectionRefusal::MaxConnections);
        refuse(*link, LogLines::kToldServerFull);
        return false;
    }
    std::optional<AddressLimit::Slot> slot = m_addresses.take(address, m_settings.maxConnectionsPerAddress, Clock::now());
    if (!slot) {
        m_metrics.connectionRefused(ConnectionRefusal::MaxConnectionsPerAddress);
        refuse(*link, LogLines::kToldTooManyFromAddress);
        return false;
    }
    auto owned = std::make_unique<ClientConnection>(id, m_nextSerial++, std::move(link));
    ClientConnection& connection = *owned;
    connection.addressSlot = std::move(*slot);
    m_connections[id] = std::move(owned);
    connection.handshakeDeadline = std::chrono::steady_clock::now() + m_settings.handshakeLimit;
    m_handshaking.insert(id);
    if (connection.link().polled()) {
        m_polled.insert(id);
    }
    // The extended text is an offer: a client of the base protocol answers with its own, and
    // goes on as if the texts matched.
    queue(connection, RfbProtocol::extendedVersionMessage(), OutputQueue::Kind::Essential);
    connection.readWatched = true;
    connection.link().watchRead();
    wantPass();
    return true;
}

int Connections::adopt(std::shared_ptr<ByteStream> stream, const std::string& address)
{
    // The id is used up even when open() refuses the stream, so a later stream gets a different
    // one.
    const int id = m_nextStreamId++;
    auto link = std::make_unique<StreamLink>(std::move(stream), m_requestPass);
    return open(id, std::move(link), address) ? id : -1;
}

void Connections::logAbout(ClientConnection& connection, int level, const std::string& line)
{
    connection.addressSlot.log(level, line, Clock::now());
}

void Connections::refuse(ClientLink& link, const char* why)
{
    // A client expects a version text before anything else, so one goes ahead of the chat line
    // that gives the reason.
    RfbChatMsg line;
    line.line.text = why;
    const std::string bytes = RfbProtocol::versionMessage() + MessageCodec::encoded(line);
    // A link just opened takes these few bytes at once; whatever it does not take is lost with it.
    OutputQueue output;
    output.push(bytes.data(), bytes.size(), OutputQueue::Kind::Essential);
    std::size_t sent = 0;
    link.send(output, sent);
}

ClientConnection* Connections::find(int id)
{
    auto found = m_connections.find(id);
    return found == m_connections.end() ? nullptr : found->second.get();
}

// An id can be given out again once its connection is freed, while a serial belongs to one
// connection. A late report about the earlier holder of an id therefore finds nothing here.
ClientConnection* Connections::find(int id, std::uint64_t serial)
{
    ClientConnection* connection = find(id);
    return connection != nullptr && connection->serial == serial ? connection : nullptr;
}

void Connections::readable(int id, std::uint64_t serial, bool hungUp)
{
    ClientConnection* connection = find(id, serial);
    if (connection != nullptr && hungUp) {
        connection->link().peerHungUp();
    }
    // A link may report what nobody waits for; such a report is dropped.
    if (connection != nullptr && connection->readWatched) {
        // A watch is good for one report. receiveFrom() sets it again if the input still has room.
        connection->readWatched = false;
        receiveFrom(*connection);
    }
}

void Connections::writable(int id, std::uint64_t serial)
{
    ClientConnection* connection = find(id, serial);
    if (connection != nullptr && connection->writeWatched) {
        connection->writeWatched = false;
        flushOne(*connection);
        // A failed write only marks the connection, so it is freed here without waiting for a
        // pass. Messages this makes for other clients are queued, and markDirty() asks for the
        // pass that writes them.
        freeClosed();
    }
}

void Connections::receiveFrom(ClientConnection& connection)
{
    if (connection.stage == ClientConnection::Stage::Closing) {
        return;
    }
    // receive() returns only an outcome, so the number of bytes read is taken from the growth of
    // the input.
    const std::size_t before = connection.inputSize();
    const IoResult result = connection.receive(m_scratch);
    m_metrics.bytesIn(connection.inputSize() - before);
    if (connection.inputSize() > before) {
        connection.lastReadAt = m_clock();
        // The bytes may have waited in the system while the loop was busy: a client feels that
        // wait too. The stamp is of the wall clock, so only how long ago it was is taken, and
        // none that a clock step made nonsense.
        if (const auto arrival = connection.link().lastArrival()) {
            const auto waited = std::chrono::system_clock::now() - *arrival;
            // Bytes that arrived 40 ms before this read set lastReadAt 40 ms back; a wait of zero
            // or less, or of ten seconds or more, leaves it at the time of the read.
            if (waited > std::chrono::system_clock::duration::zero() && waited < std::chrono::seconds(10)) {
                connection.lastReadAt -= std::chrono::duration_cast<std::chrono::steady_clock::duration>(waited);
            }
        }
    }
    if (result == IoResult::Disconnected || result == IoResult::Error) {
        // What a peer sent before it went is not acted on: it cannot see the answers.
        const bool admitted = connection.stage == ClientConnection::Stage::Admitted;
        debug(admitted ? LogLines::kReadFailed : LogLines::kReadFailedInVersion);
        // closeFor() counts only admitted clients, so one lost during the handshake is counted
        // here as a refusal instead.
        if (!admitted) {
            m_metrics.connectionRefused(ConnectionRefusal::Handshake);
        }
        debug(LogLines::kAfterClose);
        logAbout(connection, LOGLEVEL_INFO, "Connection of " + clientText(connection.id) + " ended by the peer");
        closeFor(connection, ConnectionClose::PeerClosed);
        return;
    }
    // With a full input the watch stays off, so a client that sends faster than it is served is
    // held back. handleInput() reads again once it has made room.
    if (!connection.inputFull() && !connection.readWatched) {
        connection.readWatched = true;
        connection.link().watchRead();
    }
    // Even part of a message makes the client ready; handleInput() takes it off the list if
    // nothing whole is there.
    if (connection.inputSize() > 0) {
        markReady(connection);
    }
}

void Connections::markReady(ClientConnection& connection)
{
    if (!connection.ready) {
        connection.ready = true;
        m_ready.insert(connection.id);
    }
    wantPass();
}

void Connections::markDirty(ClientConnection& connection)
{
    // The flag keeps an id from standing in m_dirty twice, however many messages are queued for it
    // before the next flush.
    if (!connection.dirty) {
        connection.dirty = true;
        m_dirty.push_back(connection.id);
    }
    wantPass();
}

void Connections::markClosing(ClientConnection& connection)
{
    if (connection.stage == ClientConnection::Stage::Closing) {
        return;
    }
    // This must be noted before the stage is overwritten: freeClosed() needs it to know whether
    // the lobby has to be told and m_admitted lowered. The early return above protects it, since a
    // second call would find Closing and record false.
    connection.wasAdmitted = connection.stage == ClientConnection::Stage::Admitted;
    connection.stage = ClientConnection::Stage::Closing;
    m_closing.push_back(connection.id);
    m_handshaking.erase(connection.id);
    m_ready.erase(connection.id);
    connection.ready = false;
    connection.output.clear();
    wantPass();
}

void Connections::closeFor(ClientConnection& connection, ConnectionClose why)
{
    // The stage test also keeps a connection from being counted twice: once it is closing, a
    // further reason is ignored and the first one stands.
    if (connection.stage == ClientConnection::Stage::Admitted) {
        m_metrics.connectionClosed(why);
    }
    markClosing(connection);
}

void Connections::dropClient(int id)
{
    if (ClientConnection* connection = find(id)) {
        closeFor(*connection, ConnectionClose::Dropped);
        // During a pass a caller further up may still hold this connection, so freeing and writing
        // are left to the end of runPass().
        if (!m_inPass) {
            freeClosed();
            flushDirty();
        }
    }
}

void Connections::afterLobbyCall()
{
    deliverSends();
    if (!m_inPass) {
        freeClosed();
        flushDirty();
    }
}

// One round of all the work, with every write held back to the end so that a client's messages go
// out together. Returns true when another pass should follow at once.
bool Connections::runPass()
{
    debug(LogLines::kPassStart);
    debug(LogLines::kBeforeLock);
    m_inPass = true;
    checkHandshakes();
    pollStreams();
    bool dueNow = false;
    // Rooms are checked and pings sent only while somebody is admitted; nextDue() makes the same
    // test.
    if (m_admitted > 0) {
        debug(LogLines::kBeforePeriodicCheck);
        debug(LogLines::kBeforePinging);
        const time_t now = Clock::now();
        // Times are whole seconds, so a round begun at 100 lets the next begin at 102 at the
        // earliest, and not before every client of the old round was taken.
        if (m_pingRound.done() && now - m_lastPingAllTime > 1) {
            std::vector<int> ids;
            ids.reserve(m_admitted);
            for (const auto& [id, connection] : m_connections) {
                if (connection->stage == ClientConnection::Stage::Admitted) {
                    ids.push_back(id);
                }
            }
            m_pingRound.begin(std::move(ids), SpreadRound::secondStart(), !Clock::isManual());
            m_lastPingAllTime = now;
        }
        pingSome(kPingsPerPass);
        debug(LogLines::kAfterPinging);
        m_lobby.checkRooms();
        deliverSends();
        dueNow = m_lobby.roomDueNow() || m_pingRound.due(std::chrono::steady_clock::now());
        debug(LogLines::kAfterPeriodicCheck);
    }
    // One message of each client with input, in ascending id order. The list is taken first:
    // handling a message may mark others to close, which are then skipped.
    const std::vector<int> ready(m_ready.begin(), m_ready.end());
    for (int id : ready) {
        if (ClientConnection* connection = find(id)) {
            handleInput(*connection);
        }
    }
    // Freeing comes before writing, because a client's leaving makes messages for others that
    // should go out in this same flush.
    freeClosed();
    flushDirty();
    m_inPass = false;
    // One message per client is handled in a pass, so a client that sent three at once needs three
    // passes. m_closing can fill again in flushDirty(), after freeClosed() has run, when a write
    // fails; m_inPass kept wantPass() silent then, so the return value has to ask.
    return !m_ready.empty() || dueNow || !m_closing.empty();
}

// Takes at most one message, so a busy client cannot hold up the others, then refills the input if
// reading had stopped and decides whether the client stays in m_ready.
void Connections::handleInput(ClientConnection& connection)
{
    if (connection.stage == ClientConnection::Stage::Closing) {
        return;
    }
    if (connection.stage == ClientConnection::Stage::Handshaking) {
        handleVersion(connection);
    } else if (connection.inputSize() > 0) {
        const MessageCodec::Decoded decoded =
            MessageCodec::decodeFirst(FrameReceiver::Server, std::span<const char>(connection.input(), connection.inputSize()),
                                      connection.extension);
        switch (decoded.cut.kind) {
        case FrameCut::Incomplete:
            break;
        case FrameCut::Message:
            logReader(*decoded.cut.frame, " start");
            logReader(*decoded.cut.frame, " end");
            // Counted while the bytes are still in the input, before consumeInput() removes them.
            // A message that turns out to be broken is counted as well.
            m_metrics.messageIn(connection.input(), static_cast<std::size_t>(decoded.cut.length));
            if (!decoded.message) {
                // A record shorter than it must be: its sender is closed like any that breaks
                // the protocol, never acted on with what it did not give.
                logAbout(connection, LOGLEVEL_ERROR, "Broken " + std::string(decoded.cut.frame->name) + " from " +
                                                         clientText(connection.id) + ": closing it");
                closeFor(connection, ConnectionClose::BrokenProtocol);
                return;
            }
            connection.consumeInput(static_cast<std::size_t>(decoded.cut.length));
            // A ping goes no further than this. It is also the one message that puts off the
            // timeout in pingSome(): a client that plays but sends no pings is still closed.
            if (std::holds_alternative<RfbPingMsg>(*decoded.message)) {
                debug(LogLines::kGotPing);
                connection.lastPingReceived = Clock::now();
                debug(LogLines::kGotPingEnd);
            } else {
                const bool isMove = std::holds_alternative<RfbCardMovedMsg>(*decoded.message);
                // Comparing this count after deliverSends() shows whether the move queued anything
                // for its own sender. If an earlier move is still being timed, its start is kept.
                const std::uint64_t queued = connection.messagesQueued;
                m_lobby.handle(connection.id, *decoded.message);
                deliverSends();
                // Timed until what the move brought its sender is written (flushOne); a move that
                // brought nothing is not timed.
                if (isMove && !connection.moveArrivedAt && connection.messagesQueued != queued) {
                    connection.moveArrivedAt = connection.lastReadAt;
                }
            }
            break;
        case FrameCut::Dropped:
            logReader(*decoded.cut.frame, " dropped");
            // The skipped frame is removed at its full length, so the next message is read from
            // its true beginning.
            connection.consumeInput(static_cast<std::size_t>(decoded.cut.length));
            break;
        // Without a known type there is no length, so nobody can tell where the next message would
        // begin, and the connection cannot go on.
        case FrameCut::UnknownType:
            logAbout(connection, LOGLEVEL_ERROR, LogLines::kUnknownType);
            logAbout(connection, LOGLEVEL_INFO, "Unknown message type from " + clientText(connection.id) + ": closing it");
            closeFor(connection, ConnectionClose::BrokenProtocol);
            return;
        case FrameCut::BadLength:
            logAbout(connection, LOGLEVEL_ERROR, "Bad payload length from " + clientText(connection.id) + ": closing it");
            closeFor(connection, ConnectionClose::BrokenProtocol);
            return;
        }
    }
    // Handling the message may have closed this very client, through the lobby or through a full
    // output queue.
    if (connection.stage == ClientConnection::Stage::Closing) {
        return;
    }
    if (!connection.readWatched && !connection.inputFull()) {
        // Reading stopped while the input was full. Readiness is reported on new bytes only, so
        // what the link already holds is read now, not waited for.
        receiveFrom(connection);
        if (connection.stage == ClientConnection::Stage::Closing) {
            return;
        }
    }
    // The stage is read afresh, since the client may have been admitted just now and the bytes
    // behind its version text are then frames. A frame of unknown type or bad length counts as
    // whole too, so the next pass comes to it and closes the client.
    const bool whole =
        connection.inputSize() > 0 &&
        (connection.stage == ClientConnection::Stage::Handshaking
             ? connection.inputSize() >= static_cast<std::size_t>(sz_rfbProtocolVersionMsg)
             : MessageFraming::cut(FrameReceiver::Server, connection.input(), connection.inputSize(), connection.extension)
                       .kind != FrameCut::Incomplete);
    if (!whole) {
        connection.ready = false;
        m_ready.erase(connection.id);
    }
}

void Connections::handleVersion(ClientConnection& connection)
{
    // Part of a version text is left in the input until the rest arrives or the handshake deadline
    // passes.
    if (connection.inputSize() < static_cast<std::size_t>(sz_rfbProtocolVersionMsg)) {
        return;
    }
    const ProtocolVersion version = RfbProtocol::versionOf(connection.input());
    connection.consumeInput(sz_rfbProtocolVersionMsg);
    if (version == ProtocolVersion::Other) {
        debug(LogLines::kVersionsDiffer);
        m_metrics.connectionRefused(ConnectionRefusal::Handshake);
        markClosing(connection);
        return;
    }
    debug(LogLines::kAfterVersion);
    // From here the handshake deadline no longer applies and the ping timeout takes over, counted
    // from this moment. The stage is set before the lobby is told, because deliverSends() skips
    // whoever is not admitted.
    m_handshaking.erase(connection.id);
    connection.stage = ClientConnection::Stage::Admitted;
    connection.extension = version == ProtocolVersion::Extended;
    connection.lastPingReceived = Clock::now();
    ++m_admitted;
    m_lobby.admit(connection.id, connection.extension, !connection.link().polled());
}

void Connections::checkHandshakes()
{
    const auto now = std::chrono::steady_clock::now();
    // Gathered first, because markClosing() erases from m_handshaking and would break a loop still
    // running over it.
    std::vector<int> late;
    for (int id : m_handshaking) {
        ClientConnection* connection = find(id);
        if (connection != nullptr && connection->handshakeDeadline <= now) {
            late.push_back(id);
        }
    }
    for (int id : late) {
        logAbout(*find(id), LOGLEVEL_ERROR, LogLines::kVersionLate);
        logAbout(*find(id), LOGLEVEL_INFO, "No version text from " + clientText(id) + " in time: closing it");
        m_metrics.connectionRefused(ConnectionRefusal::Handshake);
        markClosing(*find(id));
    }
    if (!late.empty()) {
        std::fflush(stdout);
    }
}

void Connections::pollStreams()
{
    // Running over the set itself works because receiveFrom() at most marks a connection; ids
    // leave m_polled in freeClosed().
    for (int id : m_polled) {
        ClientConnection* connection = find(id);
        // A full input leaves the wake standing, so what waits is read once there is room.
        if (connection != nullptr && !connection->inputFull() && connection->link().takeWake()) {
            receiveFrom(*connection);
        }
    }
}

void Connections::pingSome(std::size_t count)
{
    static const std::string ping = MessageCodec::encoded(RfbPingMsg{});
    const time_t now = Clock::now();
    const auto steadyNow = std::chrono::steady_clock::now();
    // Clients skipped below use up the count too. Those still due after it wait for the next pass,
    // which runPass() then asks for at once.
    for (std::size_t n = 0; n < count && m_pingRound.due(steadyNow); ++n) {
        // Every client admitted when the round began, once; those closed since are skipped.
        ClientConnection* connection = find(m_pingRound.take());
        if (connection == nullptr || connection->stage != ClientConnection::Stage::Admitted) {
            continue;
        }
        if (now - connection->lastPingReceived > kPingTimeout) {
            debug(LogLines::kPingTimeout);
            logAbout(*connection, LOGLEVEL_INFO, "No ping from " + clientText(connection->id) + " for " +
                                              std::to_string(kPingTimeout) + " s: closing it");
            closeFor(*connection, ConnectionClose::Silent);
        } else {
            queue(*connection, ping, OutputQueue::Kind::Essential);
        }
    }
}

void Connections::queue(ClientConnection& connection, std::string_view bytes, OutputQueue::Kind kind)
{
    // Nothing is queued for a closing connection, whose output has already been cleared.
    if (connection.stage == ClientConnection::Stage::Closing || bytes.empty()) {
        return;
    }
    switch (connection.output.push(bytes.data(), bytes.size(), kind)) {
    case OutputQueue::Push::Queued:
        ++connection.messagesQueued;
        markDirty(connection);
        // The version text also goes through here, before admission; it is not a message and is
        // not counted as one.
        if (connection.stage == ClientConnection::Stage::Admitted) {
            m_metrics.messageOut(bytes.data(), bytes.size());
        }
        break;
    case OutputQueue::Push::Replaced:
        // Counted once: the message it replaces, which will never go out, was counted for it.
        ++connection.messagesQueued;
        markDirty(connection);
        break;
    case OutputQueue::Push::ChatDropped:
        m_metrics.chatDropped(ChatDrop::RecipientBackedUp);
        ServerLog::log(LOGLEVEL_DEBUG, "Chat line dropped: " + clientText(connection.id) + " backed up");
        break;
    case OutputQueue::Push::Full:
        // Close, don't throw: this client goes, and whoever else the message was for still gets it.
        debug(LogLines::kSendFailedClosing);
        logAbout(connection, LOGLEVEL_INFO, "Output of " + clientText(connection.id) + " backed up: closing it");
        closeFor(connection, ConnectionClose::SlowReader);
        break;
    }
}

void Connections::deliverSends()
{
    // A message sent to a whole room is one record: encoded once for all its members.
    const RfbMessage* last = nullptr;
    std::string_view bytes;
    for (const LobbySend& send : m_lobby.takeSends()) {
        ClientConnection* connection = find(send.clientId);
        if (connection == nullptr || connection->stage != ClientConnection::Stage::Admitted) {
            continue;
        }
        // An entry without a message is an order to close the client.
        if (!send.message) {
            closeFor(*connection, ConnectionClose::OverLimit);
            continue;
        }
        // Only neighbours in the list share an encoding, as m_encoded holds one message: the order
        // A, A, B, A encodes three times.
        if (send.message.get() != last) {
            const int length = MessageCodec::encode(*send.message, m_encoded);
            // A negative length becomes an empty view, which queue() ignores.
            bytes = std::string_view(m_encoded.data(), static_cast<std::size_t>(std::max(length, 0)));
            last = send.message.get();
        }
        queue(*connection, bytes, send.kind);
    }
}

void Connections::freeClosed()
{
    while (!m_closing.empty()) {
        // The list is taken out first, because telling the lobby can mark more connections and so
        // add to m_closing during the loop.
        const std::vector<int> closing = std::exchange(m_closing, {});
        for (int id : closing) {
            auto found = m_connections.find(id);
            if (found == m_connections.end()) {
                continue;
            }
            if (found->second->wasAdmitted) {
                // The room's remaining members are told; a send that fails among them marks that
                // member in turn, and the loop frees it too.
                m_lobby.leave(id);
                --m_admitted;
                deliverSends();
            }
            // The other sets need no care here: markClosing() already took the id out of m_ready
            // and m_handshaking, and flushDirty() looks up each id it finds.
            m_polled.erase(id);
            debug(LogLines::kClosingSocket);
            // The record and its link, descriptor included, go here and nowhere else.
            m_connections.erase(found);
        }
    }
}

bool Connections::outputWritten() const
{
    for (const auto& [id, connection] : m_connections) {
        // Closing connections do not hold up the answer, since nothing more is written to them.
        if (connection->stage != ClientConnection::Stage::Closing && !connection->output.empty()) {
            return false;
        }
    }
    return true;
}

void Connections::flushDirty()
{
    const std::vector<int> dirty = std::exchange(m_dirty, {});
    for (int id : dirty) {
        if (ClientConnection* connection = find(id)) {
            // Cleared even when flushOne() holds back because of a pending write watch; the queued
            // bytes then go out through writable().
            connection->dirty = false;
            flushOne(*connection);
        }
    }
}

void Connections::flushOne(ClientConnection& connection)
{
    // A pending write watch means the link took no more last time, so the output waits for
    // writable(), which clears the flag before it calls this.
    if (connection.writeWatched || connection.stage == ClientConnection::Stage::Closing) {
        return;
    }
    std::size_t sent = 0;
    const IoResult result = connection.link().send(connection.output, sent);
    m_metrics.bytesOut(sent);
    switch (result) {
    case IoResult::Done:
        // Done means the whole queue was taken, the answer to the move included, so the time runs
        // from the move's arrival to here.
        if (connection.moveArrivedAt) {
            m_metrics.moveAnswered(m_clock() - *connection.moveArrivedAt);
            connection.moveArrivedAt.reset();
        }
        break;
    case IoResult::NotReady:
    case IoResult::Partial:
        connection.writeWatched = true;
        connection.link().watchWrite();
        break;
    case IoResult::Disconnected:
    case IoResult::Error:
        logAbout(connection, LOGLEVEL_INFO, "Sending to " + clientText(connection.id) + " failed: closing it");
        closeFor(connection, ConnectionClose::SendFailed);
        break;
    }
}

Connections::SteadyTime Connections::nextDue(SteadyTime now) const
{
    // The game clock turns at the wall clock's whole seconds; a new round may begin then.
    const auto wall = std::chrono::system_clock::now().time_since_epoch();
    // At 0.3 s past a whole second the next turn is 0.7 s away, so the result is never more than a
    // second after `now`.
    const auto intoSecond = wall - std::chrono::duration_cast<std::chrono::seconds>(wall);
    SteadyTime due = now + (std::chrono::seconds(1) - intoSecond);
    // runPass() leaves pings and rooms alone while nobody is admitted, so a due time from them
    // would bring passes that do nothing about it.
    if (m_admitted > 0) {
        if (!m_pingRound.done()) {
            due = std::min(due, m_pingRound.dueAt());
        }
        if (const auto room = m_lobby.nextRoomDue()) {
            due = std::min(due, *room);
        }
    }
    // Deadlines count as well, so a client that sends nothing is closed on time even when no other
    // event starts a pass.
    for (int id : m_handshaking) {
        auto found = m_connections.find(id);
        if (found != m_connections.end()) {
            due = std::min(due, found->second->handshakeDeadline);
        }
    }
    // Something overdue gives `now` rather than a time in the past.
    return std::max(due, now);
}
