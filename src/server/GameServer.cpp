/*
 * Admits connections, cuts their bytes into messages, acts on these in game rooms and queues the
 * answers. Arriving bytes are stored and a pass is requested; runPass then does pings and room
 * checks, handles at most one message per ready connection, frees closed connections and writes
 * out what was queued. One mutex guards the shared maps, which lead from socket to client to room,
 * and the inner steps expect it to be held. A message that cannot be queued throws SendException,
 * and the catcher closes the recipient named in it, which may not be the connection being served.
 */
#include "server/GameServer.h"

#include "model/BotDetails.h"
#include "model/CardVisibility.h"
#include "model/HandIds.h"
#include "net/MessageFraming.h"
#include "net/MsgType.h"
#include "net/RFBClientListClass.h"
#include "net/RfbChatMsgClass.h"
#include "net/RfbExtensionMessages.h"
#include "net/RfbMessages.h"
#include "net/RfbProtocol.h"
#include "net/SendException.h"
#include "server/AdminHttpInterface.h"
#include "server/ClientConnection.h"
#include "server/ServerConfig.h"
#include "server/ServerLoop.h"
#include "server/ServerMetrics.h"
#include "util/Clock.h"
#include "util/ControlEscape.h"
#include "util/Random.h"
#include "util/ServerLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <unistd.h>

namespace {

// Guards the creation of the single instance, not its state; the instance has its own mutex for
// that.
std::mutex g_creationMutex;
GameServer* g_instance = nullptr;
// Four looks for the version text, a second apart: about three seconds.
std::atomic<long long> g_handshakeLimitMs{3000};

// The first part of the log lines that follow one message from the socket into the core.
constexpr const char* kReaderPrefix = "SocketClient::readThreadLooop::";

// Stage whose score lines stay in the state until every person has confirmed the show.
bool isShowStage(GameStateStage stage)
{
    // broadCastGameStateInRoom asks this before it clears the score lines. A show stage left out
    // here would lose its lines after the first broadcast, before everybody had confirmed them.
    return stage == STAGE_SHOW_HAND || stage == STAGE_SHOW_CRIBBER_HAND || stage == STAGE_SHOW_CRIB;
}

void logReader(const MessageFrame& frame, const char* what)
{
    // The level is tested before the text is put together, so with debug logging off a message
    // costs no string building here.
    if (ServerLog::enabled(LOGLEVEL_DEBUG)) {
        ServerLog::log(LOGLEVEL_DEBUG, std::string(kReaderPrefix) + frame.name + what);
    }
}

} // namespace

GameServer* GameServer::inst()
{
    // Two threads asking at the same moment get the same object, because the test and the creation
    // happen under one lock. The object is not deleted anywhere here, so the pointer stays good
    // until the process ends.
    std::lock_guard<std::mutex> lock(g_creationMutex);
    if (g_instance == nullptr) {
        g_instance = new GameServer();
    }
    return g_instance;
}

GameServer::GameServer()
{
    // The configuration is loaded first because the log level on the next line comes out of it.
    ServerConfig::getInst().load();
    ServerLog::setLogLevel(ServerConfig::getInst().m_serverLogLevel);
}

// Defined here, where ServerLoop and ClientConnection are complete types, since the owning
// pointers to them need the full type to delete what they hold.
GameServer::~GameServer() = default;

void GameServer::setHandshakeTimeLimit(std::chrono::milliseconds limit)
{
    // Atomic, so it can be set without the core's mutex. openConnection turns it into a deadline
    // when a connection arrives, so a change does not move the deadline of connections already
    // open.
    g_handshakeLimitMs = limit.count();
}

void GameServer::setRoomCheckLimits(const RoomCheckSlice::Limits& limits)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_roomSlice.setLimits(limits);
}

// Reports the HTTP interface and the game port separately, since one can fail without the other.
// When the port cannot be bound, m_loop stays empty, so a later call tries again, and an HTTP
// interface that did start is kept for it.
ServerStartResult GameServer::startServer(bool localOnly)
{
    ServerStartResult result;
    if (m_loop) {
        // Already running.
        result.httpStarted = m_admin != nullptr;
        result.gamePortBound = true;
        return result;
    }
    const ServerConfig& config = ServerConfig::getInst();

    ServerLog::log(LOGLEVEL_INFO, "------------------------");
    ServerLog::log(LOGLEVEL_INFO, std::to_string(config.m_httpListenPort));
    ServerLog::log(LOGLEVEL_INFO, "------------------------\n");
    // The HTTP interface outlives stopServer (stopping it takes the library seconds), so a core
    // started again keeps the one already running.
    result.httpStarted = m_admin != nullptr || startHttpInterface();

    auto loop = std::make_unique<ServerLoop>(*this);
    if (!loop->listen(config.m_gameServerPort, localOnly)) {
        ServerLog::log(LOGLEVEL_ERROR, "error while Bind()");
        return result;
    }
    result.gamePortBound = true;
    ServerLog::log(LOGLEVEL_INFO, "Server Started running on 5001");
    {
        // The loop is stored, under the mutex, before it starts, because the work it triggers uses
        // m_loop to watch sockets and request passes. Both times start at now, not at zero, so the
        // first ping round and the first room check wait their normal interval.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastPingAllTime = Clock::now();
        m_lastRoomCheckTime = m_lastPingAllTime;
        m_loop = std::move(loop);
    }
    const bool started = m_loop->start();
    ServerLog::log(LOGLEVEL_DEBUG, started ? "\n Thread created successfully\n" : "\ncan't create thread");
    return result;
}

bool GameServer::startHttpInterface()
{
    const ServerConfig& config = ServerConfig::getInst();
    m_admin = AdminHttpInterface::start(config.m_httpListenAddress, config.m_httpListenPort, adminOperations());
    if (m_admin == nullptr) {
        ServerLog::log(LOGLEVEL_ERROR, "error while starting the HTTP interface");
        // A port of -1 stands for no interface, here as in stopHttpInterface.
        m_httpPort = -1;
        return false;
    }
    m_httpPort = m_admin->boundPort();
    return true;
}

// The operations capture this object, so it has to outlive the HTTP interface. They take no lock
// of their own because the methods behind them lock the mutex; calling one with the mutex already
// held would block for good. Shutting down captures nothing and needs no lock, so it works even
// while a pass is running.
AdminOperations GameServer::adminOperations()
{
    AdminOperations operations;
    operations.status = [this] { return getServerStatus(); };
    operations.chatHistory = [this] { return getAllChatHistory(); };
    operations.broadcastChat = [this](const std::string& text) { broadcastChatInAllRooms(text); };
    operations.metrics = [this] { return getMetrics(); };
    operations.shutDown = [] {
        // _exit does not write out stdio buffers, so log text still waiting in stdout would be
        // lost without this.
        std::fflush(stdout);
        // Ends at once: the server's threads are still running, so no static destructor may run.
        _exit(1);
    };
    return operations;
}

int GameServer::gamePort() const
{
    // -1 before a successful start and after stopServer, which drops the loop.
    return m_loop ? m_loop->port() : -1;
}

int GameServer::httpPort() const
{
    return m_httpPort;
}

int GameServer::listenDescriptor() const
{
    return m_loop ? m_loop->listenDescriptor() : -1;
}

bool GameServer::acceptLoopEnded() const
{
    return m_loop && m_loop->acceptEnded();
}

// Ends the game service and empties the core, so that startServer can begin afresh on the same
// object. The HTTP interface keeps running and meanwhile reports empty maps.
void GameServer::stopServer()
{
    if (m_loop) {
        // Done before the mutex is taken: the loop's work, such as runPass, takes the same mutex,
        // so waiting for it to finish while holding the mutex could block for good.
        m_loop->stop();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // The sockets go before the loop whose io_context they belong to.
    m_sockSocketClientMap.clear();
    m_connections.clear();
    m_retired.clear();
    m_handshaking.clear();
    m_ready.clear();
    m_dirty.clear();
    m_sockClientMap.clear();
    m_sockLastPingRecvTimeMap.clear();
    socketClientIdMap.clear();
    clientIdRoomIdMap.clear();
    roomIdRoomMap.clear();
    clientIdClientMap.clear();
    // Room ids start again at 1 and descriptors are reused, so a token kept from this run could
    // otherwise match a stranger's seat in the next one.
    m_seatTokens.clear();
    m_socks.clear();
    m_numSocks = 0;
    // Ids begin at 1 because a join request uses 0 for no particular room. The connection serial
    // is deliberately absent from this reset: it keeps counting, so a late callback from this run
    // cannot match a connection of the next.
    m_nextRoomId = 1;
    // Empty rounds replace ones broken off half way, so ids from this run are not pinged or
    // checked after a restart.
    m_pingRound.begin({});
    m_roomRound.begin({});
    m_lastPingAllTime = 0;
    m_lastRoomCheckTime = 0;
    m_loop.reset();
}

void GameServer::stopHttpInterface()
{
    m_admin.reset();
    m_httpPort = -1;
}

// Registers a new connection and queues the server's version text. With a socket, the descriptor
// becomes the id; without one, the caller picks the id and moves the bytes itself through receive
// and takeOutput. The connection belongs to no client or room map until handleVersion admits it.
// On an early return the socket is still owned by the parameter, whose destruction closes it.
void GameServer::openConnection(std::unique_ptr<asio::ip::tcp::socket> socket, int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ServerLog::log(LOGLEVEL_DEBUG, "New socket connection");
    ServerLog::log(LOGLEVEL_DEBUG, "after accept");
    if (socket) {
        id = socket->native_handle();
    }
    if (m_connections.count(id) != 0) {
        // Only a connection without a socket can name an id already taken.
        return;
    }
    // Connections still in their handshake count towards the limit, because they hold a descriptor
    // too. Retired ones have already left the map and do not.
    if (static_cast<int>(m_connections.size()) >= ServerConfig::getInst().m_maxConnections) {
        ServerLog::log(LOGLEVEL_INFO, "Connection refused: max_connections reached");
        ServerMetrics::instance().connectionRefused(ConnectionRefusal::MaxConnections);
        return;
    }
    // The system hands out a closed descriptor's number again, so the id alone does not identify a
    // connection over time. The serial does, and findConnection compares both.
    auto owned = std::make_unique<ClientConnection>(id, m_nextSerial++, std::move(socket));
    ClientConnection& connection = *owned;
    m_connections[id] = std::move(owned);
    connection.handshakeDeadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(g_handshakeLimitMs.load());
    // From here until handleVersion takes it out, checkHandshakes drops the connection once its
    // deadline has passed.
    m_handshaking.insert(id);
    // The extended text is an offer: a client of the base protocol answers with its own, and
    // goes on as if the texts matched.
    const std::string version = RfbProtocol::extendedVersionMessage();
    sendTo(connection, version.data(), sz_rfbProtocolVersionMsg);
    if (connection.hasSocket()) {
        m_loop->watchRead(connection);
    }
}

// Looks up a connection for a callback that may be late. Say descriptor 7 was watched with serial
// 12, then closed and given to a new connection with serial 13: a callback for 7 and 12 finds the
// new connection, sees the other serial and gets null, so it does not act on the newcomer.
ClientConnection* GameServer::findConnection(int id, std::uint64_t serial)
{
    auto found = m_connections.find(id);
    if (found == m_connections.end() || found->second->serial != serial) {
        return nullptr;
    }
    return found->second.get();
}

void GameServer::socketReadable(int id, std::uint64_t serial)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ClientConnection* connection = findConnection(id, serial);
    if (connection == nullptr) {
        return;
    }
    // The watch that led here is used up. Clearing the flag lets readFrom, or later handleInput,
    // set a new one.
    connection->readWatched = false;
    readFrom(*connection);
}

// Moves what the socket holds into the connection's input and marks it ready; the messages
// themselves are handled in a pass. Runs from the read callback and from handleInput, in both
// cases with the mutex held.
void GameServer::readFrom(ClientConnection& connection)
{
    const IoResult result = connection.receive(m_loop->scratch(), m_loop->scratchSize());
    if (result == IoResult::Disconnected || result == IoResult::Error) {
        ServerLog::log(LOGLEVEL_DEBUG, connection.admitted
                                           ? "SocketClient::readThreadLooop::Caught an Exception"
                                           : "SocketClient::readThreadLooop::Caught an Exception while reaading "
                                             "sz_rfbProtocolVersionMsg");
        // The connection is marked, not closed. Closing changes rooms and maps and is left to
        // handleInput, which matters when this was called from inside a pass that still uses the
        // connection.
        connection.gone = true;
    } else if (!connection.inputFull()) {
        // No watch is set while the input is full, so a peer that sends faster than it is served
        // has to wait. handleInput takes up reading again once there is room.
        m_loop->watchRead(connection);
    }
    // A connection that has gone is marked ready even with no input, or no pass would come round
    // to closing it.
    if (connection.gone || connection.inputSize() > 0) {
        markReady(connection);
    }
}

void GameServer::socketWritable(int id, std::uint64_t serial)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ClientConnection* connection = findConnection(id, serial);
    if (connection == nullptr) {
        return;
    }
    connection->writeWatched = false;
    flushOne(*connection);
}

// Delivers bytes for a connection the caller drives by id, without the loop's read callback.
// Unknown ids and empty deliveries are ignored; the input may end in the middle of a message,
// which then waits for the rest.
void GameServer::receive(int id, const char* bytes, std::size_t length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_connections.find(id);
    if (found == m_connections.end() || length == 0) {
        return;
    }
    found->second->appendInput(bytes, length);
    markReady(*found->second);
}

void GameServer::peerGone(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_connections.find(id);
    if (found != m_connections.end()) {
        found->second->gone = true;
        markReady(*found->second);
    }
}

// Takes everything queued for a connection, in order, and leaves its queue empty. A connection
// that has been closed is no longer found, so what was still queued for it cannot be collected.
std::string GameServer::takeOutput(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_connections.find(id);
    if (found == m_connections.end()) {
        return {};
    }
    OutputQueue& output = found->second->output;
    std::string bytes;
    while (!output.empty()) {
        const char* data[16];
        std::size_t lengths[16];
        // Up to 16 pieces are looked at in one go, and each is copied before it is consumed. The
        // pointers to the later pieces have to stay valid while the earlier ones are consumed.
        const int pieces = output.peek(data, lengths, 16);
        for (int i = 0; i < pieces; ++i) {
            bytes.append(data[i], lengths[i]);
            output.consume(lengths[i]);
        }
    }
    return bytes;
}

// Puts the connection on the list of those the next pass looks at. The ready flag and membership
// in m_ready must change together, as they do in handleInput. Inside a pass no new one is
// requested, because runPass checks m_ready at its end and asks for itself.
void GameServer::markReady(ClientConnection& connection)
{
    if (!connection.ready) {
        connection.ready = true;
        m_ready.insert(connection.id);
    }
    if (!m_inPass && m_loop) {
        m_loop->requestPass();
    }
}

void GameServer::markDirty(ClientConnection& connection)
{
    // m_dirty is a plain list, so the flag is what keeps a connection with several queued messages
    // from appearing in it more than once.
    if (!connection.dirty) {
        connection.dirty = true;
        m_dirty.push_back(connection.id);
    }
    // Sends made outside a pass (the HTTP interface) go out with the next one.
    if (!m_inPass && m_loop) {
        m_loop->requestPass();
    }
}

// Queues a message and writes nothing to the socket; flushDirty does that at the end of the pass.
// Throws SendException when the peer has gone or its queue is full, and leaves the closing to
// whoever catches it. A dropped chat line is not an error: the call returns normally and the
// recipient stays connected.
void GameServer::sendTo(ClientConnection& connection, const char* bytes, int length, OutputQueue::Kind kind)
{
    if (connection.gone) {
        throw SendException(connection.id);
    }
    switch (connection.output.push(bytes, static_cast<std::size_t>(length), kind)) {
    case OutputQueue::Push::Queued:
        markDirty(connection);
        // The version text sent during the handshake is left out of the message counts.
        if (connection.admitted) {
            ServerMetrics::instance().messageOut(bytes, static_cast<std::size_t>(length));
        }
        break;
    case OutputQueue::Push::ChatDropped:
        ServerLog::log(LOGLEVEL_DEBUG, "Chat line dropped: recipient backed up");
        break;
    case OutputQueue::Push::Full:
        throw SendException(connection.id);
    }
}

// One round of work under the mutex: periodic checks, then input, then freeing, then output.
// Output comes last, so several messages queued for one recipient during the pass are written
// together.
void GameServer::runPass()
{
    ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::starting of while in readthreadloop");
    ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop:: before taking lock");
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inPass = true;
    if (m_numSocks > 0) {
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop:: before calling periodiccheck");
        // A failed send ends the periodic work for this pass and closes the recipient. What is
        // left of the ping or room round is not lost: the round stays open and goes on in the next
        // pass.
        try {
            periodicCheck();
            ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop:: after calling periodiccheck");
        } catch (const SendException& e) {
            ServerLog::log(LOGLEVEL_INFO, "readThreadLoop:: Caught an Exception: before calling actionOnSocketClose");
            actionOnSocketClose(e.getSocket());
            ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop:: after calling actionOnSocketClose");
        }
    }
    // One message of each connection with input, in ascending id order. The list is taken first:
    // handling a message may close other connections, which then are simply not found.
    const std::vector<int> ready(m_ready.begin(), m_ready.end());
    // One message per connection and pass keeps a busy sender from holding up the others. If it
    // has more waiting it stays in m_ready, and the end of this function asks for another pass.
    for (int id : ready) {
        auto found = m_connections.find(id);
        if (found == m_connections.end()) {
            continue;
        }
        ClientConnection& connection = *found->second;
        try {
            handleInput(connection);
        } catch (const SendException& e) {
            ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop*******************Exception:closing socket*************");
            // The id comes from the exception, since the recipient that failed may be another
            // member of the sender's room.
            actionOnSocketClose(e.getSocket());
        }
    }
    // The one place where closed connections are freed: nothing refers to them any more.
    m_retired.clear();
    // Flushing can find a broken socket and mark its connection ready. It therefore happens while
    // m_inPass is still set and before the check below, which then requests the pass that closes
    // it.
    flushDirty();
    m_inPass = false;
    // Input still waiting, or a round of pings or room checks not yet through: another pass
    // follows at once, after the loop has looked at the sockets.
    if ((!m_ready.empty() || !m_pingRound.done() || !m_roomRound.done()) && m_loop) {
        m_loop->requestPass();
    }
}

// Takes one step for a connection: close it if its peer has gone, else finish its handshake, else
// handle one framed message. Afterwards it decides whether the connection stays in m_ready.
// SendException from a handler passes through to runPass.
void GameServer::handleInput(ClientConnection& connection)
{
    const int id = connection.id;
    if (connection.gone) {
        // What a peer sent before it went is not acted on: it cannot see the answers.
        if (connection.admitted) {
            ServerLog::log(LOGLEVEL_DEBUG, "SocketClient::readThreadLooop::after close");
            actionOnSocketClose(id);
        } else {
            dropUnadmitted(connection);
        }
        return;
    }
    if (!connection.admitted) {
        handleVersion(connection);
    } else if (connection.inputSize() > 0) {
        const FrameCut cut =
            MessageFraming::cut(FrameReceiver::Server, connection.input(), connection.inputSize(), connection.extension);
        switch (cut.kind) {
        case FrameCut::Incomplete:
            break;
        case FrameCut::Message: {
            logReader(*cut.frame, " start");
            logReader(*cut.frame, " end");
            // Copied out: handling may queue bytes or close connections, never touch this input.
            const std::string msg(connection.input(), static_cast<std::size_t>(cut.length));
            // Consumed before handling, so a handler that throws does not leave the message in
            // place to be handled a second time.
            connection.consumeInput(static_cast<std::size_t>(cut.length));
            handleMessage(connection, msg.data(), cut.length);
            break;
        }
        case FrameCut::Dropped:
            logReader(*cut.frame, " dropped");
            connection.consumeInput(static_cast<std::size_t>(cut.length));
            break;
        case FrameCut::UnknownType:
            ServerLog::log(LOGLEVEL_ERROR, "SocketClient::readThreadLooop::got default message");
            actionOnSocketClose(id);
            return;
        case FrameCut::BadLength:
            ServerLog::log(LOGLEVEL_ERROR, "SocketClient::readThreadLooop::bad payload length");
            actionOnSocketClose(id);
            return;
        }
    }
    // The handler may have closed this very connection. It then sits in m_retired: the reference
    // is still valid memory, but reading from it or marking it would bring a closed connection
    // back into play.
    auto still = m_connections.find(id);
    if (still == m_connections.end() || still->second.get() != &connection) {
        return;
    }
    if (connection.hasSocket() && !connection.readWatched && !connection.inputFull() && !connection.gone) {
        // Reading stopped while the input was full. Readiness is reported on new bytes only, so
        // what the socket already holds is read now, not waited for.
        readFrom(connection);
    }
    // Asks whether a further step is possible with the bytes at hand. An unknown type or a bad
    // length counts as one, so that the next pass closes the connection. A message that has only
    // partly arrived does not: kept in m_ready, it would make passes follow one another without a
    // pause until the rest came.
    const bool whole = connection.inputSize() > 0 &&
                       (!connection.admitted ? connection.inputSize() >= sz_rfbProtocolVersionMsg
                                             : MessageFraming::cut(FrameReceiver::Server, connection.input(),
                                                                   connection.inputSize(), connection.extension)
                                                       .kind != FrameCut::Incomplete);
    // A connection found gone by the read above stays listed, so that the next pass closes it.
    if (!whole && !connection.gone) {
        connection.ready = false;
        m_ready.erase(id);
    }
}

// Finishes the handshake once the whole version text is there; with fewer bytes it returns and the
// deadline keeps running. Bytes that follow the text stay in the input and are framed as messages
// from the next pass on.
void GameServer::handleVersion(ClientConnection& connection)
{
    if (connection.inputSize() < sz_rfbProtocolVersionMsg) {
        return;
    }
    const ProtocolVersion version = RfbProtocol::versionOf(connection.input());
    connection.consumeInput(sz_rfbProtocolVersionMsg);
    if (version == ProtocolVersion::Other) {
        ServerLog::log(LOGLEVEL_DEBUG, "*******Protocol versions are different*********");
        dropUnadmitted(connection);
        return;
    }
    ServerLog::log(LOGLEVEL_DEBUG, "SocketClient::readThreadLoop:: after sz_rfbProtocolVersionMsg");
    const int sock = connection.id;
    m_handshaking.erase(sock);
    connection.admitted = true;
    // Decides for the life of the connection which messages are framed for it and which it is
    // sent: seat tokens, turn limits and chat with its sender go to extended clients.
    connection.extension = version == ProtocolVersion::Extended;
    // A plain pointer; m_connections owns the object. Whoever retires the connection must take
    // this entry out as well, as actionOnSocketClose does.
    m_sockSocketClientMap[sock] = &connection;
    m_sockClientMap[sock] = std::make_unique<RfbClientInfo>(sock);
    addNewSock(sock);
}

void GameServer::checkHandshakes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    // The late ids are collected first because dropUnadmitted erases from m_handshaking, which
    // would upset the loop running over it.
    std::vector<int> late;
    for (int id : m_handshaking) {
        auto found = m_connections.find(id);
        if (found != m_connections.end() && found->second->handshakeDeadline <= now) {
            late.push_back(id);
        }
    }
    for (int id : late) {
        ServerLog::log(LOGLEVEL_ERROR, "*******************Caught an Exception acceptThreadLooop*************");
        dropUnadmitted(*m_connections[id]);
    }
    if (!late.empty()) {
        std::fflush(stdout);
        // This runs outside a pass and holds the mutex, so nobody further up is using the dropped
        // connections and they can be freed now.
        m_retired.clear();
    }
}

// Closes a connection that did not get through the handshake and counts it as refused. It has no
// client record, room or ping entry yet, so nothing else needs undoing; an admitted one must go
// through actionOnSocketClose instead.
void GameServer::dropUnadmitted(ClientConnection& connection)
{
    ServerMetrics::instance().connectionRefused(ConnectionRefusal::Handshake);
    m_handshaking.erase(connection.id);
    retire(connection.id);
}

// Takes the connection out of service but keeps the object alive in m_retired, because callers up
// the stack may still hold a reference to it. Its id may remain in m_dirty; flushDirty skips ids
// it cannot find, so output still queued is not written.
void GameServer::retire(int id)
{
    auto found = m_connections.find(id);
    if (found == m_connections.end()) {
        return;
    }
    m_ready.erase(id);
    m_retired.push_back(std::move(found->second));
    m_connections.erase(found);
}

void GameServer::flushDirty()
{
    const std::vector<int> dirty = std::move(m_dirty);
    m_dirty.clear();
    for (int id : dirty) {
        auto found = m_connections.find(id);
        if (found == m_connections.end()) {
            continue;
        }
        // Cleared before the flush, so the next send lists the connection again even if this flush
        // leaves bytes behind.
        found->second->dirty = false;
        flushOne(*found->second);
    }
}

// Writes what the socket will take and, if bytes remain, waits for it to become writable;
// socketWritable then continues. While such a wait is on, new messages just join the queue.
// Without a socket the bytes stay queued for takeOutput.
void GameServer::flushOne(ClientConnection& connection)
{
    if (!connection.hasSocket() || connection.writeWatched) {
        return;
    }
    switch (connection.flush()) {
    case IoResult::Done:
        break;
    case IoResult::NotReady:
    case IoResult::Partial:
        m_loop->watchWrite(connection);
        break;
    case IoResult::Disconnected:
    case IoResult::Error:
        connection.gone = true;
        markReady(connection);
        break;
    }
}

// Follows socket to client to room. Null means that the client has not identified itself or sits
// in no room, so callers have to test the result. A non-null result also proves that
// socketClientIdMap has an entry for the socket.
GameRoom* GameServer::roomOfSocket(int sock)
{
    auto id = socketClientIdMap.find(sock);
    if (id == socketClientIdMap.end()) {
        return nullptr;
    }
    auto roomId = clientIdRoomIdMap.find(id->second);
    if (roomId == clientIdRoomIdMap.end()) {
        return nullptr;
    }
    auto room = roomIdRoomMap.find(roomId->second);
    return room == roomIdRoomMap.end() ? nullptr : room->second.get();
}

// Acts on one whole message, already cut and taken out of the input. Requests that do not fit the
// sender's situation, such as a move from somebody without a room, are mostly ignored; an
// unhandled type throws and so costs the sender its connection.
void GameServer::handleMessage(ClientConnection& connection, const char* msg, int length)
{
    const int sock = connection.id;
    ServerMetrics::instance().messageIn(msg, static_cast<std::size_t>(length));
    switch (static_cast<unsigned char>(msg[0])) {
    case rfbPing:
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop:: got rfbPing");
        // Pings are what keeps a connection alive: other messages do not renew this time, and
        // pingSome closes a connection whose last ping is older than the timeout.
        m_sockLastPingRecvTimeMap[sock] = Clock::now();
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop:: got rfbPing before break;");
        break;
    case rfbClientIdentity:
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbClientIdentity:: before break;");
        handleClientIdentity(connection, msg, length);
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbClientIdentity:: before break;");
        break;
    case rfbCardMovedToHand: {
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbCardMovedToHand");
        auto id = socketClientIdMap.find(sock);
        if (id == socketClientIdMap.end()) {
            ServerLog::log(LOGLEVEL_DEBUG, "UnExp behav :case rfbCardMovedToHand:cliend not in socketClientIdMap");
        } else if (GameRoom* room = roomOfSocket(sock)) {
            const auto moveTaken = std::chrono::steady_clock::now();
            RfbCardMove move = RfbMessages::readCardMoved(msg);
            move.cardId = cardOfBlankCut(*room, move);
            room->clientMovedCard(id->second, move.cardId, move.fromHandId, move.toHandId, move.faceUpForAll,
                                  move.faceUpForOwner);
            // Sent whether or not the room accepted the move. After a refused move this puts the
            // card back where the server has it on the sender's screen.
            broadCastGameStateInRoom(room);
            ServerMetrics::instance().moveAnswered(std::chrono::steady_clock::now() - moveTaken);
        }
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbCardMovedToHand before break");
        break;
    }
    case rfbOk:
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbOk");
        if (GameRoom* room = roomOfSocket(sock)) {
            room->setOkForClient(socketClientIdMap[sock], true);
            // The result is not needed here, since the state is sent in either case.
            room->afterPlayerOk();
            broadCastGameStateInRoom(room);
        }
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbOk::before break");
        break;
    case rfbRequestRoomList:
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbRequestRoomList::");
        handleRoomListRequest(connection);
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbRequestRoomList:: before break");
        break;
    case rfbRequestJoinRoom:
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbRequestJoinRoom::");
        handleJoinRoom(sock, msg);
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbRequestJoinRoom::before break");
        break;
    case rfbChat:
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbChat::before");
        handleChat(connection, msg, length);
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbChat::before break");
        break;
    // The extension's messages are framed only for a connection that negotiated it; from any
    // other they are unknown types, and closed above.
    case rfbReclaimSeat:
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbReclaimSeat");
        handleReclaimSeat(connection, msg);
        break;
    case rfbCutAtPlace:
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbCutAtPlace");
        handleCutAtPlace(sock, msg);
        break;
    default:
        ServerLog::log(LOGLEVEL_ERROR, "readThreadLoop*******************ERROR:got a default message*************");
        throw SendException(sock);
    }
}

// Takes the client's details into the record made at admission and answers with the record as the
// server now has it. Being entered in socketClientIdMap and clientIdClientMap is what makes a
// client known: joins, chat and moves are ignored before that.
void GameServer::handleClientIdentity(ClientConnection& connection, const char* msg, int length)
{
    const int sock = connection.id;
    auto owned = m_sockClientMap.find(sock);
    if (owned == m_sockClientMap.end()) {
        return;
    }
    RfbClientInfo* record = owned->second.get();
    // A record shorter than its 40 bytes is a broken message; its sender is closed like any other
    // that sends one, never identified with a record it did not give.
    if (!RfbMessages::readClientIdentity(msg, length, *record)) {
        throw SendException(sock);
    }
    ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbClientIdentity:: before Assign ClientId ");
    if (clientIdClientMap.count(sock) != 0) {
        ServerLog::log(LOGLEVEL_ERROR, "ERROR::shit happened!");
        clientIdClientMap.erase(sock);
    }
    // The server assigns the id, whatever the read left in the record. Client id and socket id are
    // the same number here, and later lookups through the record's socket field depend on it being
    // set.
    record->clientId = sock;
    record->socket = sock;
    socketClientIdMap[sock] = sock;
    clientIdClientMap[sock] = record;
    ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbClientIdentity:: after Assign ClientId ");

    char reply[sz_rfbClientIdentityHeader + sz_rfbClientID];
    RfbMessages::writeClientIdentity(reply, *record);
    // Header and record are queued as one piece, so the metrics count one message.
    ServerLog::log(LOGLEVEL_DEBUG, "before sending rfbClientIdentity");
    ServerLog::log(LOGLEVEL_DEBUG, "after sending rfbClientIdentity");
    ServerLog::log(LOGLEVEL_DEBUG, "before sending clientIdStruct");
    sendTo(connection, reply, sizeof reply);
    ServerLog::log(LOGLEVEL_DEBUG, "after sending clientIdStruct");
}

void GameServer::handleRoomListRequest(ClientConnection& connection)
{
    std::vector<RfbRoomEntry> rooms;
    for (auto& [roomId, room] : roomIdRoomMap) {
        if (static_cast<int>(rooms.size()) == rfbMaxRoomsInList) {
            break;
        }
        // strnlen stops at the field's length, so a text that fills its field without a closing
        // zero is not read past its end.
        rooms.push_back({roomId, room->getNumClients(), std::string(room->m_roomText1, strnlen(room->m_roomText1, sz_rfbRoomText)),
                         std::string(room->m_roomText2, strnlen(room->m_roomText2, sz_rfbRoomText))});
    }
    std::vector<char> reply(rfbMaxMessageSize);
    const int length = RfbMessages::writeRoomList(reply.data(), rfbMaxMessageSize, rooms);
    ServerLog::log(LOGLEVEL_DEBUG, "before sending roomlist");
    sendTo(connection, reply.data(), length);
}

// Seats an identified client: it leaves its present room, gets a seat in a fitting or new one, and
// then receives its token, the game and the client list.
void GameServer::handleJoinRoom(int sock, const char* msg)
{
    auto id = socketClientIdMap.find(sock);
    if (id == socketClientIdMap.end()) {
        ServerLog::log(LOGLEVEL_DEBUG, "ERROR : rfbRequestJoinRoom :Unexpected behavior:not found in socketClientIdMap");
        return;
    }
    const RfbJoinRequest join = RfbMessages::readRequestJoinRoom(msg);
    if (join.mode == rfbJoinModeNoSeat) {
        return;
    }
    const int clientId = id->second;
    ServerLog::log(LOGLEVEL_DEBUG, "***Joining As ***");
    // A client seated twice would stay a member of its first room for good; it leaves it first.
    if (clientIdRoomIdMap.count(clientId) != 0) {
        // Changing tables is a real departure: the seat is not held, and its token is forgotten.
        leaveRoom(clientId, false);
        // Done before a room is looked for, so a table this client has just left without people is
        // not among the candidates.
        removeEmptyRooms();
    }
    GameRoom* room = getFreeRoomAndAddPlayer(join.roomId, join.mode == rfbJoinModeOpponent, clientId);
    if (auto record = clientIdClientMap.find(clientId); record != clientIdClientMap.end()) {
        room->knowPerson(clientId, record->second->name, record->second->profilePicId);
    }
    // Recorded before the sends, so a failed send cannot leave the client seated but unknown.
    clientIdRoomIdMap[clientId] = room->m_roomId;
    giveSeatToken(clientId, room->m_roomId);
    broadCastGameStateInRoom(room);
    broadCastClientListInRoom(room);
}

// Passes a line to the sender's room, up to a fixed number per time window. A window opens with
// the first line after the previous one has run out; lines over the limit are dropped, and the
// sender stays connected. Dropped lines do not lengthen the window.
void GameServer::handleChat(ClientConnection& connection, const char* msg, int length)
{
    RfbChatMsgClass chat;
    GameRoom* room = roomOfSocket(connection.id);
    if (!RfbMessages::readChat(msg, length, chat) || room == nullptr) {
        return;
    }
    const time_t now = Clock::now();
    if (now - connection.chatWindowStart >= kChatWindowSeconds) {
        connection.chatWindowStart = now;
        connection.chatLinesInWindow = 0;
        connection.chatDropLogged = false;
    }
    if (connection.chatLinesInWindow >= kChatLinesPerWindow) {
        // Once a window: a flood must not flood the log instead.
        if (!connection.chatDropLogged) {
            ServerLog::log(LOGLEVEL_INFO, "Chat lines dropped: sender over its limit");
            connection.chatDropLogged = true;
        }
        return;
    }
    ++connection.chatLinesInWindow;
    broadCastChatInRoom(room, chat.word1, chat.word1, chat.text, socketClientIdMap[connection.id]);
}

void GameServer::answerReclaim(ClientConnection& connection, RfbReclaimResult result)
{
    char answer[sz_rfbReclaimResultMsg];
    RfbExtensionMessages::writeReclaimResult(answer, result);
    sendTo(connection, answer, sz_rfbReclaimResultMsg);
}

// Gives a held seat back to the holder of its token, on a new connection. The client must have
// identified itself and must not sit in a room yet. The answers tell apart a connection that
// cannot ask, a seat no longer kept, a seat whose old connection still counts as live, and
// success.
void GameServer::handleReclaimSeat(ClientConnection& connection, const char* msg)
{
    // The token is a secret: no log line names it, whatever the outcome.
    const RfbSeatToken token = RfbExtensionMessages::readReclaimSeat(msg);
    auto id = socketClientIdMap.find(connection.id);
    if (id == socketClientIdMap.end() || clientIdRoomIdMap.count(id->second) != 0) {
        ServerLog::log(LOGLEVEL_DEBUG, "Seat not given back: the connection is unidentified or seated already");
        answerReclaim(connection, RfbReclaimResult::NotFromHere);
        return;
    }
    const int newClientId = id->second;
    const std::optional<SeatTokens::Seat> seat = m_seatTokens.find(token);
    auto room = seat ? roomIdRoomMap.find(seat->roomId) : roomIdRoomMap.end();
    if (room == roomIdRoomMap.end()) {
        ServerLog::log(LOGLEVEL_INFO, "Seat not given back: unknown or expired seat token");
        m_seatTokens.forget(token);
        answerReclaim(connection, RfbReclaimResult::NotKept);
        return;
    }
    GameRoom* theRoom = room->second.get();
    const std::vector<int>& players = theRoom->m_players;
    if (!theRoom->isSeatHeld(seat->clientId) &&
        std::find(players.begin(), players.end(), seat->clientId) != players.end()) {
        // Its person is still connected as far as the server knows: the seat is theirs, and the
        // token stays good for when the server notices the old connection gone.
        ServerLog::log(LOGLEVEL_INFO, "Seat not given back: its connection is still live");
        answerReclaim(connection, RfbReclaimResult::StillConnected);
        return;
    }
    // The token is spent before the attempt, so it cannot be used twice. On success giveSeatToken
    // issues a new one for the new client id.
    m_seatTokens.forget(token);
    if (!theRoom->reclaimSeat(seat->clientId, newClientId)) {
        ServerLog::log(LOGLEVEL_INFO, "Seat not given back: unknown or expired seat token");
        answerReclaim(connection, RfbReclaimResult::NotKept);
        return;
    }
    // From here moves and chat of the new connection reach the room. It is recorded before the
    // sends, so that closing the connection after a failed one finds the room to leave.
    clientIdRoomIdMap[newClientId] = theRoom->m_roomId;
    answerReclaim(connection, RfbReclaimResult::GivenBack);
    giveSeatToken(newClientId, theRoom->m_roomId);
    broadCastGameStateInRoom(theRoom);
    broadCastClientListInRoom(theRoom);
    // reclaimSeat asked for the game to be sent, and that has just happened, so the request is
    // withdrawn. Otherwise the next room check would send it again. The client list needs no such
    // line, as its broadcast clears its own flag.
    theRoom->setGSBroadCastPending(false);
    sendNotices(theRoom);
}

// Cuts by position in the spread deck instead of by card id, which the sender may not be able to
// see. The position is turned into that card's id and played as a move from the table to the
// sender's hand, whose id is the client id. With 40 cards on the table, places 0 to 39 count, and
// 40 changes nothing. The state is sent in either case.
void GameServer::handleCutAtPlace(int sock, const char* msg)
{
    auto id = socketClientIdMap.find(sock);
    GameRoom* room = roomOfSocket(sock);
    if (id == socketClientIdMap.end() || room == nullptr) {
        return;
    }
    const int place = RfbExtensionMessages::readCutAtPlace(msg);
    RFBGameStateClass& game = *room->getCurrentGameState();
    const RFBHandClass* table = game.getHandByID(HAND_TABLE);
    // Anything but a place in the spread deck during the cut changes nothing; the room checks
    // the rest (whose cut it is, and that the sender has not cut already) as for any cut.
    if (game.getGameStage() == STAGE_CUT && table != nullptr && place >= 0 && place < table->getNumCards()) {
        const int cardId = table->cards[static_cast<std::size_t>(place)].id;
        room->clientMovedCard(id->second, cardId, HAND_TABLE, id->second, true, true);
    }
    broadCastGameStateInRoom(room);
}

// Returns the card a move means. Id 0 is replaced by a drawn card just for a move off the table,
// during the cut, with cards hidden and the deck not empty. In other cases the id comes back as
// sent, and the room judges it. The test for an empty deck also keeps the draw from being asked
// for a number below zero cards.
int GameServer::cardOfBlankCut(GameRoom& room, const RfbCardMove& move)
{
    RFBGameStateClass& game = *room.getCurrentGameState();
    const RFBHandClass* table = game.getHandByID(HAND_TABLE);
    if (move.cardId != 0 || move.fromHandId != HAND_TABLE || game.getGameStage() != STAGE_CUT ||
        ServerConfig::getInst().m_sendAllCards || table == nullptr || table->getNumCards() == 0) {
        return move.cardId;
    }
    // A client of the base protocol cuts by the id of the card it tapped, and the spread deck it
    // was sent is blanks: the blank stands for a card nobody could see, so the server draws one.
    // Without this, a game against the computer, where no turn limit cuts for anybody, would
    // wait at the cut for ever.
    return table->cards[static_cast<std::size_t>(Random::below(table->getNumCards()))].id;
}

// Issues the token with which handleReclaimSeat can later give this seat back. Clients of the base
// protocol get none, as they have no message to use it with. If no token can be made, the client
// plays on without one.
void GameServer::giveSeatToken(int clientId, int roomId)
{
    ClientConnection* connection = connectionOfClient(clientId);
    if (connection == nullptr || !connection->extension) {
        return;
    }
    const std::optional<RfbSeatToken> token = m_seatTokens.issue(roomId, clientId);
    if (!token) {
        ServerLog::log(LOGLEVEL_ERROR, "No seat token: the system gave no random bytes");
        return;
    }
    char msg[sz_rfbSeatTokenMsg];
    RfbExtensionMessages::writeSeatToken(msg, *token);
    sendTo(*connection, msg, sz_rfbSeatTokenMsg);
}

// Keeps the room's tokens for people who are seated or whose seat is held, and forgets the rest.
// periodicCheck calls it after the room's own check, which is where a hold may run out.
void GameServer::forgetStaleTokens(GameRoom* room)
{
    m_seatTokens.forgetInRoomUnless(room->m_roomId, [room](int clientId) {
        const std::vector<int>& players = room->m_players;
        return room->isSeatHeld(clientId) || std::find(players.begin(), players.end(), clientId) != players.end();
    });
}

// Finds a seat in three steps: the wanted room if it is open to two people and has a free seat,
// then a table where one client waits without a computer player, then a new room. A client who
// wants no opponent goes straight to a new room. A wanted room that is full or gone is not an
// error; the search just continues. The game starts as soon as both seats are taken.
GameRoom* GameServer::getFreeRoomAndAddPlayer(int wantedRoomId, bool wantsOpponent, int clientId)
{
    if (wantsOpponent) {
        auto wanted = wantedRoomId != 0 ? roomIdRoomMap.find(wantedRoomId) : roomIdRoomMap.end();
        if (wanted != roomIdRoomMap.end() && !wanted->second->isFull() && !wanted->second->isSinglePlayerGame()) {
            GameRoom* room = wanted->second.get();
            room->addPlayer(clientId);
            if (room->isFull()) {
                room->startGame();
            }
            return room;
        }
        for (auto& [roomId, owned] : roomIdRoomMap) {
            GameRoom* room = owned.get();
            // The count includes spectators and waiting players, so a table with one player and
            // one spectator is passed over here. It can still be joined by asking for its id.
            if (!room->isSinglePlayerGame() && room->getNumClients() == 1 && room->m_bots.empty()) {
                ServerLog::log(LOGLEVEL_DEBUG, "***Added the player into existing room**");
                room->addPlayer(clientId);
                if (room->isFull()) {
                    room->startGame();
                }
                return room;
            }
        }
    }
    auto owned = std::make_unique<GameRoom>(0, !wantsOpponent);
    GameRoom* room = owned.get();
    room->setRoomId(m_nextRoomId++);
    room->addPlayer(clientId);
    // The room's id has to be set before this, since it is the key. The pointer taken above stays
    // valid because moving the owner does not move the room.
    roomIdRoomMap[room->m_roomId] = std::move(owned);
    if (room->isFull()) {
        room->startGame();
    }
    return room;
}

// Does a share of the pings and of the room checks. Both run as rounds over a list of ids fixed at
// the start and may stretch over several passes; runPass requests the next pass while either is
// unfinished.
void GameServer::periodicCheck()
{
    const time_t now = Clock::now();
    ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck:: before pinging");
    // Times are whole seconds, so a new round begins two seconds or more after the last began:
    // with a round begun at 100, 101 is too early and 102 will do. A round still running is
    // finished first.
    if (m_pingRound.done() && now - m_lastPingAllTime > 1) {
        m_pingRound.begin(m_socks);
        m_lastPingAllTime = now;
    }
    pingSome(kPingsPerPass);
    ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck:: after pinging");
    // Whole seconds: the room checks run at most once a second.
    if (m_roomRound.done()) {
        if (now - m_lastRoomCheckTime < 1) {
            return;
        }
        // Ids are kept, not pointers, because a room may be removed before its turn comes in a
        // later pass. Such ids are skipped below.
        std::vector<int> ids;
        ids.reserve(roomIdRoomMap.size());
        for (auto& [roomId, room] : roomIdRoomMap) {
            ids.push_back(roomId);
        }
        m_roomRound.begin(ids);
        m_lastRoomCheckTime = now;
    }
    const bool roundOpen = !m_roomRound.done();
    m_roomSlice.begin(std::chrono::steady_clock::now());
    // The slice decides, from the rooms done and the time spent, whether another room fits into
    // this pass. The rest waits, so many rooms do not keep the mutex and the messages waiting.
    for (std::size_t n = 0; !m_roomRound.done() && m_roomSlice.another(n, std::chrono::steady_clock::now()); ++n) {
        // Taken before the check, so a failed send cannot make the next pass check it again.
        auto found = roomIdRoomMap.find(m_roomRound.take());
        if (found == roomIdRoomMap.end()) {
            continue;
        }
        GameRoom* room = found->second.get();
        ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck:: before shouldAddBot");
        // The room decides when an empty seat goes to a computer player. The flags set here make
        // the two broadcasts just below tell the table.
        if (room->shouldAddBot()) {
            room->addBot(BotDetails::getIns()->getRandomBotId(), "");
            if (room->isFull()) {
                room->startGame();
            }
            room->setGSBroadCastPending(true);
            room->setClListBroadcastPending(true);
        }
        ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck:: after shouldAddBot");
        if (room->getClListBroadcastPending()) {
            broadCastClientListInRoom(room);
        }
        ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck:: after getClListBroadcastPending");
        if (room->getGSBroadCastPending()) {
            broadCastGameStateInRoom(room);
            // Cleared after the broadcast, so if a send throws, the request stands and the next
            // check sends the state again. The pending state goes out before the room's own check,
            // which may move the game on.
            room->setGSBroadCastPending(false);
        }
        ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck:: after getGSBroadCastPending");
        const bool changed = room->periodicCheck();
        // A hold that just ended leaves a token for a seat nobody can take back.
        forgetStaleTokens(room);
        if (changed) {
            broadCastGameStateInRoom(room);
        }
        sendNotices(room);
        ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck:: after broadCastGameStateInRoom");
    }
    // Reported once per round, by the pass that completes it, and not when there was no room to
    // check. The flag tells whether the clock has left the second in which the round began: begun
    // at 100 and done at 100 gives false, done at 101 gives true.
    if (roundOpen && m_roomRound.done()) {
        ServerMetrics::instance().roomRoundDone(Clock::now() != m_lastRoomCheckTime);
    }
}

void GameServer::PingAll()
{
    // Starts over with the full list, even if a round was under way, and goes through it in one
    // call.
    m_pingRound.begin(m_socks);
    pingSome(m_socks.size());
}

void GameServer::pingSome(std::size_t count)
{
    char ping[sz_rfbPingMsg];
    RfbMessages::writePing(ping);
    const time_t now = Clock::now();
    for (std::size_t n = 0; n < count && !m_pingRound.done(); ++n) {
        // Every socket admitted when the round began, once; those closed since are skipped.
        const int sock = m_pingRound.take();
        auto connection = m_sockSocketClientMap.find(sock);
        if (connection == m_sockSocketClientMap.end()) {
            continue;
        }
        bool close = false;
        auto last = m_sockLastPingRecvTimeMap.find(sock);
        // Seconds since the client's last ping. addNewSock sets the starting value, so a newcomer
        // gets the full timeout before its first ping is due.
        if (last != m_sockLastPingRecvTimeMap.end() && now - last->second > kPingTimeout) {
            ServerLog::log(LOGLEVEL_DEBUG, "Ping Time..");
            close = true;
        } else {
            // Caught here and not left to runPass, so one dead connection does not stop the pings
            // to the others.
            try {
                sendTo(*connection->second, ping, sz_rfbPingMsg);
            } catch (const SendException&) {
                ServerLog::log(LOGLEVEL_DEBUG, "*******************Caught an Exception*************");
                close = true;
            }
        }
        if (close) {
            actionOnSocketClose(sock);
        }
    }
}

void GameServer::addNewSock(int sock)
{
    m_socks.push_back(sock);
    // m_numSocks repeats the size of the list. runPass skips the periodic work while it is zero,
    // so it has to be updated wherever the list changes.
    m_numSocks = static_cast<int>(m_socks.size());
    m_sockLastPingRecvTimeMap[sock] = Clock::now();
}

// Does no harm when the socket is not listed, which actionOnSocketClose relies on when it is
// called again for the same one.
void GameServer::removeSock(int sock)
{
    auto it = std::find(m_socks.begin(), m_socks.end(), sock);
    if (it != m_socks.end()) {
        m_socks.erase(it);
    }
    m_numSocks = static_cast<int>(m_socks.size());
}

void GameServer::removeEmptyRooms()
{
    for (auto it = roomIdRoomMap.begin(); it != roomIdRoomMap.end();) {
        // Computer players are not clients, so a table left with nothing but computers, including
        // one that holds a seat, is removed too. Its tokens go with it. Callers must not use a
        // room pointer they took before this call.
        if (it->second->getNumClients() == 0) {
            m_seatTokens.forgetRoom(it->first);
            it = roomIdRoomMap.erase(it);
        } else {
            ++it;
        }
    }
}

// Takes a client out of its room, as player, spectator or waiting player, and tells those who
// stay. With holdForReturn a player's seat may be kept for a return. The client's record must
// still be in clientIdClientMap, which is why actionOnSocketClose erases it afterwards.
void GameServer::leaveRoom(int clientId, bool holdForReturn)
{
    auto seat = clientIdRoomIdMap.find(clientId);
    if (seat == clientIdRoomIdMap.end()) {
        return;
    }
    const int roomId = seat->second;
    // Erased first, so that a nested or repeated call for the same client finds nothing and
    // returns.
    clientIdRoomIdMap.erase(seat);
    auto found = roomIdRoomMap.find(roomId);
    if (found == roomIdRoomMap.end()) {
        return;
    }
    GameRoom* room = found->second.get();
    auto record = clientIdClientMap.find(clientId);
    if (record != clientIdClientMap.end()) {
        // holdSeat is tried only when a return is possible, and it may decline. In both of the
        // other cases the player is removed for good and the token goes; with a held seat the
        // token stays, as it is the way back.
        if (!(holdForReturn && room->holdSeat(clientId, record->second->name))) {
            room->removePlayer(record->second);
            m_seatTokens.forgetSeat(roomId, clientId);
        }
    }
    room->removeSpectator(clientId);
    room->removeWaitingPlayer(clientId);
    // If a send to a remaining member fails, that member is closed too, which leads back into this
    // function for them. Suppose A leaves and the send to B fails before C's turn: closing B sends
    // C the list and the state. Each level takes one more client out, so this ends. The room may
    // have been removed by then and must not be used after the catch.
    try {
        broadCastClientListInRoom(room);
        broadCastGameStateInRoom(room);
        sendNotices(room);
    } catch (const SendException& e) {
        ServerLog::log(LOGLEVEL_INFO, "readThreadLoop:: Caught an Exception: before calling actionOnSocketClose");
        actionOnSocketClose(e.getSocket());
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop:: after calling actionOnSocketClose");
    }
}

// Undoes everything that admission, identification and joining set up. The order matters: the
// connection leaves the maps first, so the broadcasts in leaveRoom no longer reach it, while the
// client record lasts until the room is done with it. A second call for the same socket finds no
// record and changes nothing.
void GameServer::actionOnSocketClose(int sock)
{
    ServerLog::log(LOGLEVEL_INFO, "**********actionOnSocketClose*************");
    auto admitted = m_sockSocketClientMap.find(sock);
    // Only a client on the extension can ask for a held seat back; a seat held for any other
    // would only keep the table waiting for nobody.
    const bool canReturn = admitted != m_sockSocketClientMap.end() && admitted->second->extension;
    if (admitted != m_sockSocketClientMap.end()) {
        m_sockSocketClientMap.erase(admitted);
        // Its slot is free at once; the object and its descriptor go at the end of the pass.
        retire(sock);
    }
    auto owned = m_sockClientMap.find(sock);
    if (owned == m_sockClientMap.end()) {
        removeSock(sock);
        return;
    }
    // Ownership moves into this function, so the plain pointer in clientIdClientMap stays valid
    // through leaveRoom and the entry is erased before the record is freed.
    std::unique_ptr<RfbClientInfo> record = std::move(owned->second);
    const int clientId = record->clientId;
    m_sockClientMap.erase(owned);
    socketClientIdMap.erase(sock);
    m_sockLastPingRecvTimeMap.erase(sock);
    leaveRoom(clientId, canReturn);
    clientIdClientMap.erase(clientId);
    // Must follow leaveRoom, which is what brings the room's client count down.
    removeEmptyRooms();
    removeSock(sock);
    ServerLog::log(LOGLEVEL_INFO, "Number of sockets remaining");
}

void GameServer::sendToClientId(int clientId, const char* bytes, int length)
{
    queueForClient(clientId, bytes, length, OutputQueue::Kind::Essential);
}

// Ids without a live connection are skipped silently, so callers need not check whether the client
// has just left. A live connection that cannot take the message still throws.
void GameServer::queueForClient(int clientId, const char* bytes, int length, OutputQueue::Kind kind)
{
    auto record = clientIdClientMap.find(clientId);
    if (record == clientIdClientMap.end()) {
        return;
    }
    auto connection = m_sockSocketClientMap.find(record->second->socket);
    if (connection == m_sockSocketClientMap.end()) {
        return;
    }
    sendTo(*connection->second, bytes, length, kind);
}

void GameServer::broadCastBufferInRoom(GameRoom* room, const char* bytes, int length)
{
    queueInRoom(room, bytes, length, OutputQueue::Kind::Essential);
}

void GameServer::queueInRoom(GameRoom* room, const char* bytes, int length, OutputQueue::Kind kind)
{
    // A view of the caller's bytes, handed to each member alike; the buffer has to last until this
    // call returns.
    const std::string_view same(bytes, static_cast<std::size_t>(length));
    queueInRoomFor(room, kind, [same](int, bool, const ClientConnection&) { return same; });
}

// Null for ids without an identified, connected client, which includes computer players and
// connections being closed.
ClientConnection* GameServer::connectionOfClient(int clientId)
{
    auto record = clientIdClientMap.find(clientId);
    if (record == clientIdClientMap.end()) {
        return nullptr;
    }
    auto connection = m_sockSocketClientMap.find(record->second->socket);
    return connection == m_sockSocketClientMap.end() ? nullptr : connection->second;
}

// Asks bytesFor for each member's bytes and sends them before going on to the next member, so the
// callback may reuse one buffer for everybody. An empty view means that this member gets nothing.
// If a send throws, the members after it are not served by this call.
void GameServer::queueInRoomFor(GameRoom* room, OutputQueue::Kind kind, const MemberBytes& bytesFor)
{
    const auto queueFor = [&](int id, bool seated) {
        ClientConnection* connection = connectionOfClient(id);
        if (connection == nullptr) {
            return;
        }
        const std::string_view bytes = bytesFor(id, seated, *connection);
        if (!bytes.empty()) {
            sendTo(*connection, bytes.data(), static_cast<int>(bytes.size()), kind);
        }
    };
    ServerLog::log(LOGLEVEL_DEBUG, "before sending broadCastBufferInRoom");
    for (int id : room->m_players) {
        queueFor(id, true);
    }
    ServerLog::log(LOGLEVEL_DEBUG, "after sending broadCastBufferInRoom m_players");
    for (int id : room->m_spectators) {
        queueFor(id, false);
    }
    ServerLog::log(LOGLEVEL_DEBUG, "after sending broadCastBufferInRoom m_spectators");
    for (int id : room->m_waitingPlayers) {
        queueFor(id, false);
    }
    ServerLog::log(LOGLEVEL_DEBUG, "GameServer::broadCastBufferInRoom end");
}

// Sends the game to the whole room, then the turn limits, and afterwards clears the score lines
// unless a show still waits for somebody's OK. If a send throws, the clearing is not reached, and
// the lines go out again with the next state.
void GameServer::broadCastGameStateInRoom(GameRoom* room)
{
    ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck::broadCastGameStateInRoom::start");
    const RFBGameStateClass& game = *room->getCurrentGameState();
    std::vector<char> buffer(rfbMaxMessageSize);
    if (ServerConfig::getInst().m_sendAllCards) {
        const int length = RfbMessages::writeGameState(buffer.data(), rfbMaxMessageSize, game);
        broadCastBufferInRoom(room, buffer.data(), length);
    } else {
        // Each seat is sent only what it may see; spectators and waiting players what lies open
        // to everybody.
        std::vector<char> open(rfbMaxMessageSize);
        const int openLength =
            RfbMessages::writeGameState(open.data(), rfbMaxMessageSize, CardVisibility::forSpectator(game));
        queueInRoomFor(room, OutputQueue::Kind::Essential, [&](int id, bool seated, const ClientConnection&) {
            if (!seated) {
                return std::string_view(open.data(), static_cast<std::size_t>(openLength));
            }
            const int length =
                RfbMessages::writeGameState(buffer.data(), rfbMaxMessageSize, CardVisibility::forSeat(game, id));
            return std::string_view(buffer.data(), static_cast<std::size_t>(length));
        });
    }
    sendTurnLimits(room);
    CribbageGameState& rules = *room->m_currentGameState;
    // During a show the lines must be in each state sent until all have confirmed. In other cases
    // one broadcast has delivered them, and keeping them would show them again with the next
    // state.
    if (!(isShowStage(rules.getGameStage()) && !rules.isAllPlayersOK())) {
        rules.clearScoreHands();
    }
    ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck::broadCastGameStateInRoom::end");
}

// Follows each game state. With nobody waited on, an empty list is sent, so extended clients also
// learn that no limit runs. Clients of the base protocol are given an empty view and so receive
// nothing.
void GameServer::sendTurnLimits(GameRoom* room)
{
    std::vector<RfbTurnLimitEntry> entries;
    for (const GameRoom::TurnWait& wait : room->turnWaits()) {
        entries.push_back({wait.seatId, wait.secondsLeft, wait.limitSeconds});
    }
    // Room for one entry more than needed: with two people waited on, the header and three
    // entries.
    std::vector<char> buffer(sz_rfbTurnLimitHeader + sz_rfbTurnLimitEntry * (entries.size() + 1));
    const int length = RfbExtensionMessages::writeTurnLimit(buffer.data(), static_cast<int>(buffer.size()), entries);
    const std::string_view notice(buffer.data(), static_cast<std::size_t>(length));
    queueInRoomFor(room, OutputQueue::Kind::Essential, [notice](int, bool, const ClientConnection& connection) {
        return connection.extension ? notice : std::string_view();
    });
}

// Lists players, waiting players and computer players, in this order; spectators receive the list
// but are not in it. Ids without a record are left out.
void GameServer::broadCastClientListInRoom(GameRoom* room)
{
    ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck::broadCastClientListInRoom::start");
    RFBClientListClass list;
    for (int id : room->m_players) {
        auto record = clientIdClientMap.find(id);
        if (record != clientIdClientMap.end()) {
            // A copy, because presentSeat may put the computer's name and picture in for the
            // person. The real record has to keep the person's own.
            RfbClientInfo shown = *record->second;
            room->presentSeat(shown);
            list.addClient(shown);
        }
    }
    ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck::broadCastClientListInRoom::m_players");
    for (int id : room->m_waitingPlayers) {
        auto record = clientIdClientMap.find(id);
        if (record != clientIdClientMap.end()) {
            list.addClient(*record->second);
        }
    }
    ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck::broadCastClientListInRoom::m_waitingPlayers");
    for (const Bot& bot : room->m_bots) {
        RfbClientInfo record;
        record.clientId = bot.id;
        // Cuts a name that is too long for the field and ends it with a zero in any case.
        std::snprintf(record.name, sizeof record.name, "%s", bot.name.c_str());
        record.profilePicId = static_cast<unsigned char>(bot.profilePicId);
        list.addClient(record);
    }
    ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck::broadCastClientListInRoom::m_bots");
    std::vector<char> buffer(rfbMaxMessageSize);
    const int length = RfbMessages::writeClientList(buffer.data(), rfbMaxMessageSize, list);
    if (length > 0) {
        broadCastBufferInRoom(room, buffer.data(), length);
    }
    room->setClListBroadcastPending(false);
    ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck::broadCastClientListInRoom::end");
}

// Writes the line twice, plain and with its sender, adds it to the room's history, and sends each
// member the form its protocol knows. The history comes before the sends, so a send that throws
// does not lose the line there.
void GameServer::broadCastChatInRoom(GameRoom* room, int word1, int word2, const std::string& text, int senderId)
{
    ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck::broadCastChatInRoom::start");
    RfbChatMsgClass chat;
    chat.word1 = word1;
    chat.word2 = word2;
    // A line too long for one message is cut to fit it.
    chat.text = text.substr(0, rfbMaxMessageSize - sz_rfbChatHeader - 1);
    std::vector<char> buffer(rfbMaxMessageSize);
    const int length = RfbMessages::writeChat(buffer.data(), rfbMaxMessageSize, chat);
    // The sender as the server knows it, never as the line says.
    RfbChatFrom from;
    from.word1 = word1;
    from.word2 = word2;
    from.text = chat.text;
    // Lines from the operator, or from an id that is not a known client, keep the sender fields as
    // the message class sets them up.
    auto sender = senderId == rfbChatFromOperator ? clientIdClientMap.end() : clientIdClientMap.find(senderId);
    if (sender != clientIdClientMap.end()) {
        from.senderId = senderId;
        from.senderName = std::string(sender->second->name, strnlen(sender->second->name, sizeof sender->second->name));
    }
    std::vector<char> fromBuffer(rfbMaxMessageSize);
    const int fromLength = RfbExtensionMessages::writeChatFrom(fromBuffer.data(), rfbMaxMessageSize, from);
    room->m_chatHistory += '\n';
    // The history is for the operator: one line per chat line, whatever control bytes a player sent.
    room->m_chatHistory += escapeControls(chat.text);
    // A room lives as long as somebody sits in it, and one member chatting without pause would
    // otherwise grow its history without end: only the latest whole lines are kept.
    if (room->m_chatHistory.size() > kMaxChatHistory) {
        // Cuts at the first line break that brings the text within the limit. With a limit of 100
        // and a history of 130 bytes the search starts at offset 30; a break found at 42 leaves 88
        // bytes, starting with that break. If there is none, the last line alone exceeds the limit
        // and the history is emptied.
        std::size_t cut = room->m_chatHistory.find('\n', room->m_chatHistory.size() - kMaxChatHistory);
        room->m_chatHistory.erase(0, cut == std::string::npos ? room->m_chatHistory.size() : cut);
    }
    // A chat line is the first thing a backed-up member goes without.
    const std::string_view plain(buffer.data(), static_cast<std::size_t>(length));
    const std::string_view withSender(fromBuffer.data(), static_cast<std::size_t>(fromLength));
    queueInRoomFor(room, OutputQueue::Kind::Chat, [&](int, bool, const ClientConnection& connection) {
        return connection.extension ? withSender : plain;
    });
    ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck::broadCastChatInRoom::end");
}

void GameServer::sendNotices(GameRoom* room)
{
    // As chat lines from nobody: every client, of either protocol, shows them where it shows chat.
    for (const std::string& notice : room->takeNotices()) {
        broadCastChatInRoom(room, 0, 0, notice);
    }
}

// Called through adminOperations, outside a pass, so it takes the mutex itself. The lines are
// queued here and written by the pass that markDirty requests.
void GameServer::broadcastChatInAllRooms(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [roomId, room] : roomIdRoomMap) {
        broadCastChatInRoom(room.get(), 0, 0, text);
    }
}

// Gives the operator the map sizes, which also show how far clients have got: 5 in m_sockClientMap
// and 3 in socketClientIdMap means that two admitted connections have not identified themselves
// yet.
std::string GameServer::getServerStatus()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ServerLog::log(LOGLEVEL_DEBUG, m_sockClientMap.empty() ? "m_sockClientMap.size() zero" : "m_sockClientMap.size() not zero");
    int singlePlayerRooms = 0;
    for (auto& [roomId, room] : roomIdRoomMap) {
        if (room->isSinglePlayerGame()) {
            ++singlePlayerRooms;
        }
    }
    std::string text;
    text += "size of m_sockClientMap=" + std::to_string(m_sockClientMap.size()) + "\n";
    text += "size of m_sockLastPingRecvTimeMap=" + std::to_string(m_sockLastPingRecvTimeMap.size()) + "\n";
    text += "size of socketClientIdMap=" + std::to_string(socketClientIdMap.size()) + "\n";
    text += "size of clientIdRoomIdMap=" + std::to_string(clientIdRoomIdMap.size()) + "\n";
    text += "size of roomIdRoomMap=" + std::to_string(roomIdRoomMap.size()) + "\n";
    text += "size of clientIdClientMap=" + std::to_string(clientIdClientMap.size()) + "\n\n";
    text += "number of singlePlayer Rooms=" + std::to_string(singlePlayerRooms) + "\n";
    return text;
}

std::string GameServer::getMetrics()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The connection count includes those still in their handshake, unlike the map sizes in
    // getServerStatus.
    return ServerMetrics::instance().render(ServerGauges::of(m_connections.size(), roomIdRoomMap));
}

// Joins the histories of the rooms that exist now; a removed room's chat is gone with it. The
// lines were escaped when they were stored, so they are copied as they are.
std::string GameServer::getAllChatHistory()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string text;
    for (auto& [roomId, room] : roomIdRoomMap) {
        text += "Room-ID:" + std::to_string(roomId) + "\n";
        text += "Number of clients:" + std::to_string(room->getNumClients()) + "\n";
        text += "Chat History:\n";
        text += room->m_chatHistory;
        text += "\n\n\n\n";
    }
    return text;
}
