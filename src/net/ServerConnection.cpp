/*
 * Runs a game client's connection from connect to join: initialize() picks a transport and settles
 * the version, then one thread turns incoming frames into handler calls while another sends pings
 * and watches for silence. Requests are encoded into a local buffer and pass through send().
 * Failures after the connect attempt meet in reportLoss(), which stays quiet once this side has
 * closed or dropped the connection. Where sendLock and m_lifecycleLock nest, sendLock is taken
 * first; no handler runs under m_lifecycleLock or m_handlersLock.
 */
#include "net/ServerConnection.h"

#include "net/MessageReader.h"
#include "net/RfbMessages.h"
#include "net/RfbProtocol.h"
#include "net/SendException.h"
#include "net/SocketByteSource.h"
#include "util/Clock.h"

#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

std::atomic<long> g_pingIntervalMs{1000};

void writeLine(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

} // namespace

ServerConnection::ServerConnection(std::string remoteHost, int port, bool localFallback, int localPort)
    : m_remoteHost(std::move(remoteHost)), m_port(port), m_localFallback(localFallback),
      m_localPort(localPort < 0 ? port : localPort),
      m_receiveBuffer(rfbMaxMessageSize)
{
}

ServerConnection::~ServerConnection()
{
    closeConnection();
}

void ServerConnection::setPingInterval(std::chrono::milliseconds interval)
{
    g_pingIntervalMs = static_cast<long>(interval.count());
}

SocketClient* ServerConnection::newTransport()
{
    // Create() clears the socket's own close flag, so it must run under the lock closeConnection()
    // takes: a close either comes first and yields null here, or comes later and marks the new
    // socket.
    std::lock_guard<std::mutex> lock(m_lifecycleLock);
    if (m_closeRequested) {
        return nullptr;
    }
    transport = std::make_unique<SocketClient>();
    transport->Create();
    return transport.get();
}

void ServerConnection::initialize()
{
    state = kStateConnecting;
    SocketClient* socket = newTransport();
    if (socket == nullptr) {
        return;
    }
    // Connect() blocks without m_lifecycleLock, so that closeConnection() can shut the socket down
    // meanwhile.
    if (!socket->Connect(m_remoteHost.c_str(), m_port) && m_localFallback) {
        writeLine("connection error trying to connect to locals");
        socket = newTransport();
        if (socket == nullptr) {
            return;
        }
        if (!socket->Connect(kLocalHost, m_localPort)) {
            writeLine("connection error:Could not event connect to the local host");
        }
        // Stays false when the local server could not be reached either; connectedHost() then
        // still names the remote host.
        m_usedLocalFallback = static_cast<bool>(socket->connected);
    }
    if (!socket->connected) {
        writeLine("could not connect to the server");
    }
    if (!handshake()) {
        reportLoss();
        return;
    }
    startThreads();
}

bool ServerConnection::handshake()
{
    SocketClient* socket;
    {
        std::lock_guard<std::mutex> lock(m_lifecycleLock);
        socket = transport.get();
    }
    char received[sz_rfbProtocolVersionMsg];
    try {
        socket->readExact(received, sz_rfbProtocolVersionMsg);
    } catch (const SendException&) {
        return false;
    }
    // The server speaks first and its offer decides the answer. An offer of "RFB 003.007\n" is
    // Other: it is answered with the base text and logged, and the connection still goes on.
    const ProtocolVersion offered = RfbProtocol::versionOf(received);
    const bool extension = offered == ProtocolVersion::Extended;
    const std::string own = extension ? RfbProtocol::extendedVersionMessage() : RfbProtocol::versionMessage();
    {
        std::lock_guard<std::mutex> lock(sendLock);
        if (socket->sendExact(own.data(), sz_rfbProtocolVersionMsg) <= 0) {
            return false;
        }
    }
    if (offered == ProtocolVersion::Other) {
        writeLine("*******Protocol versions are different*********");
    }
    // Set before startThreads(), so the reading loop frames its first message with the settled
    // value.
    m_extension = extension;
    return true;
}

void ServerConnection::startThreads()
{
    // Held across both starts: a racing closeConnection() either prevents the threads or finds
    // their handles to join.
    std::lock_guard<std::mutex> lock(m_lifecycleLock);
    if (m_closeRequested) {
        return;
    }
    state = kStateHandshaken;
    pingEnabled = true;
    if (!startThread(readThreadHandle, &ServerConnection::readLoop)) {
        return;
    }
    if (startThread(pingThreadHandle, &ServerConnection::sendPingLoop)) {
        std::printf("\n Thread created successfully\n");
        std::fflush(stdout);
    }
}

bool ServerConnection::startThread(std::thread& handle, void (ServerConnection::*loop)())
{
    try {
        handle = std::thread(loop, this);
    } catch (const std::system_error& e) {
        std::printf("\ncan't create thread :[%s]\n", std::strerror(e.code().value()));
        std::fflush(stdout);
        return false;
    }
    return true;
}

void ServerConnection::registerForOnServerResponse(MsgType type, ServerResponseHandler* handler)
{
    std::lock_guard<std::mutex> lock(m_handlersLock);
    if (handler == nullptr) {
        handlers.erase(type);
    } else {
        handlers[type] = handler;
    }
}

// The lock is released before the caller uses the pointer, so a handler may register others from
// inside its call, but it must outlive any call still in progress.
ServerResponseHandler* ServerConnection::handlerFor(MsgType type)
{
    std::lock_guard<std::mutex> lock(m_handlersLock);
    auto it = handlers.find(type);
    return it == handlers.end() ? nullptr : it->second;
}

void ServerConnection::readLoop()
{
    writeLine("Hello from thread");
    SocketClient& socket = *transport;
    // The descriptor is copied once. That holds because Close() only shuts the socket down; the
    // number stays taken until the transport is destroyed, after both threads are joined.
    SocketByteSource source(socket.socketFd);
    char* buffer = m_receiveBuffer.data();
    bool lost = false;
    while (socket.connected) {
        FrameCut message{};
        try {
            message = MessageReader::readOne(FrameReceiver::Client, source, buffer, m_extension);
        } catch (const SendException&) {
            socket.connected = false;
            // Also reached when this side closes, since the shutdown cuts the read; reportLoss()
            // below tells the two apart.
            lost = true;
            break;
        }
        if (message.kind == FrameCut::UnknownType || message.kind == FrameCut::Dropped) {
            continue;
        }
        if (message.kind == FrameCut::BadLength) {
            // No peer sends such a length and the stream cannot be framed past it.
            socket.Close();
            lost = true;
            break;
        }
        MsgType type = message.frame->type;
        if (type == rfbPing) {
            // Pings stop here and reach no handler; the stored time is what the pinging thread
            // measures silence from.
            lastPingTime = Clock::now();
            continue;
        }
        ServerResponseHandler* handler = handlerFor(type);
        // A framed type without a handler ends the loop with no loss report, so handlers must be
        // registered before their messages can arrive.
        if (handler == nullptr) {
            socket.connected = false;
            break;
        }
        // The client record's handler gets the length without the header, 48 - 8 = 40 for one
        // record, but the same buffer pointer as for other types.
        int length = type == rfbClientIdentity ? message.length - sz_rfbClientIdentityHeader : message.length;
        handler->OnServerResponse(type, buffer, length);
    }
    {
        // Wakes the pinging thread so it sees the end without waiting out its pause.
        std::lock_guard<std::mutex> lock(m_pauseLock);
        // The flag was cleared without this lock. Taking it before notifying ensures the pinging
        // thread is either already waiting or will still test the flag, so the wake-up cannot fall
        // in between.
        m_pauseWake.notify_all();
    }
    // The server closed or the network dropped the connection: the player must be told.
    if (lost) {
        reportLoss();
    }
}

bool ServerConnection::closedHere()
{
    std::lock_guard<std::mutex> lock(m_lifecycleLock);
    return m_closeRequested || m_dropped;
}

void ServerConnection::sendPingLoop()
{
    SocketClient& socket = *transport;
    // Counts as a first sign of life; the initial 0 would look like a silence far over the limit.
    lastPingTime = Clock::now();
    char ping[sz_rfbPingMsg];
    RfbMessages::writePing(ping);
    while (socket.connected) {
        {
            std::lock_guard<std::mutex> lock(sendLock);
            if (pingEnabled) {
                if (socket.sendExact(ping, sz_rfbPingMsg) <= 0) {
                    reportLoss();
                }
                // With the last ping at second 100, second 150 still passes (100 < 100 is false)
                // and second 151 reports the loss.
                if (lastPingTime < Clock::now() - kServerSilenceLimit) {
                    reportLoss();
                }
            }
        }
        std::unique_lock<std::mutex> lock(m_pauseLock);
        // The predicate ends the pause early on a close and ignores spurious wake-ups. The
        // interval is read anew each pass, so a changed value applies from the next pause.
        m_pauseWake.wait_for(lock, std::chrono::milliseconds(g_pingIntervalMs.load()),
                             [&socket] { return !socket.connected; });
    }
}

void ServerConnection::reportLoss()
{
    // A close made on this side is no loss, whichever thread's read or send it happens to cut.
    if (!closedHere()) {
        socketGotDisconnected();
    }
}

void ServerConnection::socketGotDisconnected()
{
    // Set before the handler runs, so getState() called from inside it already gives the lost
    // state.
    state = kStateLost;
    ServerResponseHandler* handler = handlerFor(rfbSocketDisconnected);
    if (handler != nullptr) {
        handler->OnServerResponse(rfbSocketDisconnected, nullptr, 0);
    }
}

void ServerConnection::sendLocked(const char* bytes, int length)
{
    // m_lifecycleLock covers only the pointer copy. It must be free again before reportLoss(),
    // which locks it in closedHere(); a std::mutex cannot be taken twice by one thread.
    SocketClient* socket;
    {
        std::lock_guard<std::mutex> lock(m_lifecycleLock);
        socket = transport.get();
    }
    if (socket == nullptr || socket->sendExact(bytes, length) <= 0) {
        reportLoss();
    }
}

void ServerConnection::send(const char* bytes, int length)
{
    std::lock_guard<std::mutex> lock(sendLock);
    sendLocked(bytes, length);
}

void ServerConnection::RequestClientInfo(RfbClientInfo* info)
{
    char message[sz_rfbClientIdentityHeader + sz_rfbClientID];
    send(message, RfbMessages::writeClientIdentity(message, *info));
}

void ServerConnection::requestRoomList()
{
    char message[sz_rfbRequestRoomListHeader];
    send(message, RfbMessages::writeRequestRoomList(message));
}

void ServerConnection::requestJoinRoom(int roomId, int mode)
{
    char message[sz_rfbRequestJoinRoomMsg];
    // The encoder takes the mode before the room id, the reverse of this method's parameters.
    send(message, RfbMessages::writeRequestJoinRoom(message, mode, roomId));
}

void ServerConnection::sendMoveCardMsg(int cardId, int fromHandId, int toHandId, bool faceUpForAll,
                                       bool faceUpForOwner)
{
    char message[sz_rfbCardMovedToHandMsg];
    // The braces list both hands before the card, unlike the parameters; swapped ids would still
    // compile.
    send(message, RfbMessages::writeCardMoved(message, {fromHandId, toHandId, cardId, faceUpForAll, faceUpForOwner}));
}

void ServerConnection::sendOkMsg()
{
    char message[sz_rfbOkMsg];
    send(message, RfbMessages::writeOk(message));
}

void ServerConnection::sendChatMsg(const RfbChatMsgClass& line)
{
    std::vector<char> buffer(rfbMaxMessageSize);
    int length = line.getInBuff(buffer.data(), rfbMaxMessageSize);
    if (length <= 0) {
        // Too long for any message: nothing of it goes out.
        return;
    }
    send(buffer.data(), length);
}

bool ServerConnection::sendReclaimSeat(const RfbSeatToken& token)
{
    if (!m_extension) {
        return false;
    }
    char message[sz_rfbReclaimSeatMsg];
    send(message, RfbExtensionMessages::writeReclaimSeat(message, token));
    // True means the request was handed to send(); a failed send shows only through the loss
    // report.
    return true;
}

bool ServerConnection::sendCutAtPlace(int place)
{
    if (!m_extension) {
        return false;
    }
    char message[sz_rfbCutAtPlaceMsg];
    send(message, RfbExtensionMessages::writeCutAtPlace(message, place));
    return true;
}

void ServerConnection::pausePingThread()
{
    pingEnabled = false;
}

void ServerConnection::resumePingThread()
{
    pingEnabled = true;
}

void ServerConnection::dropConnection()
{
    {
        std::lock_guard<std::mutex> lock(m_lifecycleLock);
        // Only silences the loss report. The thread handles stay in place, so closeConnection()
        // must still join them.
        m_dropped = true;
        if (transport) {
            transport->Close();
        }
    }
    std::lock_guard<std::mutex> lock(m_pauseLock);
    m_pauseWake.notify_all();
}

void ServerConnection::closeConnection()
{
    std::thread reader;
    std::thread pinger;
    {
        std::lock_guard<std::mutex> lock(m_lifecycleLock);
        m_closeRequested = true;
        if (transport) {
            transport->Close();
        }
        // Handles are moved out under the lock and joined outside it, because a finishing thread
        // may need m_lifecycleLock in closedHere() and would otherwise deadlock with the join. A
        // repeated call finds empty handles and joins nothing.
        reader = std::move(readThreadHandle);
        pinger = std::move(pingThreadHandle);
    }
    {
        std::lock_guard<std::mutex> lock(m_pauseLock);
        m_pauseWake.notify_all();
    }
    if (reader.joinable()) {
        reader.join();
    }
    if (pinger.joinable()) {
        pinger.join();
    }
}

int ServerConnection::getSocket()
{
    std::lock_guard<std::mutex> lock(m_lifecycleLock);
    return transport ? transport->socketFd : -1;
}

bool ServerConnection::threadsStarted()
{
    std::lock_guard<std::mutex> lock(m_lifecycleLock);
    // A thread that has ended but is not yet joined still counts as joinable.
    return readThreadHandle.joinable() || pingThreadHandle.joinable();
}
