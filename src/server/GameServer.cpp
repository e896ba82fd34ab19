#include "server/GameServer.h"

#include "model/BotDetails.h"
#include "net/DetachedThread.h"
#include "net/MessageFraming.h"
#include "net/MsgType.h"
#include "net/RFBClientListClass.h"
#include "net/RfbChatMsgClass.h"
#include "net/RfbProtocol.h"
#include "net/SendException.h"
#include "util/WireBytes.h"
#include "server/AdminHttpInterface.h"
#include "server/ServerConfig.h"
#include "util/Clock.h"
#include "util/ControlEscape.h"
#include "util/ServerLog.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

// A handshake thread only formats, queues and waits; it needs little stack.
constexpr std::size_t kHandshakeStackSize = 65536;
// How long the accept loop rests after a transient failure such as running out of descriptors.
constexpr std::chrono::milliseconds kAcceptRetryPause{100};

std::mutex g_creationMutex;
GameServer* g_instance = nullptr;

void logStarted(bool started)
{
    ServerLog::log(LOGLEVEL_DEBUG, started ? "\n Thread created successfully\n" : "\ncan't create thread");
}

bool isTransientAcceptError(int error)
{
    switch (error) {
    case EINTR:
    case ECONNABORTED:
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        return true;
    default:
        return false;
    }
}

// Stage whose score lines stay in the state until every person has confirmed the show.
bool isShowStage(GameStateStage stage)
{
    return stage == STAGE_SHOW_HAND || stage == STAGE_SHOW_CRIBBER_HAND || stage == STAGE_SHOW_CRIB;
}

} // namespace

GameServer* GameServer::inst()
{
    std::lock_guard<std::mutex> lock(g_creationMutex);
    if (g_instance == nullptr) {
        g_instance = new GameServer();
    }
    return g_instance;
}

GameServer::GameServer() : m_readBuffer(rfbMaxMessageSize)
{
    ServerConfig::getInst().load();
    ServerLog::setLogLevel(ServerConfig::getInst().m_serverLogLevel);
}

ServerStartResult GameServer::startServer(bool localOnly)
{
    ServerStartResult result;
    if (m_listenSocket) {
        // Already running.
        result.httpStarted = m_admin != nullptr;
        result.gamePortBound = true;
        return result;
    }
    const ServerConfig& config = ServerConfig::getInst();
    m_stopping = false;
    m_acceptLoopEnded = false;

    ServerLog::log(LOGLEVEL_INFO, "------------------------");
    ServerLog::log(LOGLEVEL_INFO, std::to_string(config.m_httpListenPort));
    ServerLog::log(LOGLEVEL_INFO, "------------------------\n");
    // The HTTP interface outlives stopServer (stopping it takes the library seconds), so a core
    // started again keeps the one already running.
    result.httpStarted = m_admin != nullptr || startHttpInterface();

    m_listenSocket = std::make_unique<SocketClient>();
    m_listenSocket->Create();
    if (!m_listenSocket->Bind(config.m_gameServerPort, localOnly)) {
        ServerLog::log(LOGLEVEL_ERROR, "error while Bind()");
        m_listenSocket.reset();
        return result;
    }
    result.gamePortBound = true;
    ServerLog::log(LOGLEVEL_INFO, "Server Started running on 5001");
    m_listenSocket->Listen();

    logStarted(m_acceptThread.start(0, [this] { acceptThread(this); }));
    logStarted(m_readThread.start(kReadThreadStackSize, [this] { readThread(this); }));
    return result;
}

bool GameServer::startHttpInterface()
{
    const ServerConfig& config = ServerConfig::getInst();
    m_admin = AdminHttpInterface::start(config.m_httpListenAddress, config.m_httpListenPort, adminOperations());
    if (m_admin == nullptr) {
        ServerLog::log(LOGLEVEL_ERROR, "error while starting the HTTP interface");
        m_httpPort = -1;
        return false;
    }
    m_httpPort = m_admin->boundPort();
    return true;
}

AdminOperations GameServer::adminOperations()
{
    AdminOperations operations;
    operations.status = [this] { return getServerStatus(); };
    operations.chatHistory = [this] { return getAllChatHistory(); };
    operations.broadcastChat = [this](const std::string& text) { broadcastChatInAllRooms(text); };
    operations.shutDown = [] {
        std::fflush(stdout);
        // Ends at once: the server's threads are still running, so no static destructor may run.
        _exit(1);
    };
    return operations;
}

int GameServer::gamePort() const
{
    return m_listenSocket ? m_listenSocket->localPort() : -1;
}

int GameServer::httpPort() const
{
    return m_httpPort;
}

void GameServer::stopServer()
{
    m_stopping = true;
    if (m_listenSocket) {
        // Shutting the listening socket down wakes the blocked accept.
        m_listenSocket->Close();
    }
    joinThreads();
    {
        std::unique_lock<std::mutex> lock(m_handshakeMutex);
        for (auto& [sock, connection] : m_handshaking) {
            connection->Close();
            // Ends the handshake's wait for the version text at once.
            connection->readQueue.interrupt();
        }
        m_handshakesDone.wait(lock, [this] { return m_handshaking.empty(); });
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [sock, connection] : m_sockSocketClientMap) {
        connection->Close();
    }
    m_sockSocketClientMap.clear();
    m_sockClientMap.clear();
    m_sockLastPingRecvTimeMap.clear();
    socketClientIdMap.clear();
    clientIdRoomIdMap.clear();
    roomIdRoomMap.clear();
    clientIdClientMap.clear();
    m_socks.clear();
    m_numSocks = 0;
    m_listenSocket.reset();
    m_nextRoomId = 1;
}

void GameServer::stopHttpInterface()
{
    m_admin.reset();
    m_httpPort = -1;
}

void GameServer::joinThreads()
{
    m_acceptThread.join();
    m_readThread.join();
}

void GameServer::acceptThread(GameServer* server)
{
    server->acceptThreadLooop();
}

void GameServer::readThread(GameServer* server)
{
    server->readThreadLoop();
}

void GameServer::acceptThreadLooop()
{
    const int maxConnections = ServerConfig::getInst().m_maxConnections;
    while (!m_stopping) {
        ServerLog::log(LOGLEVEL_DEBUG, "before accept");
        int error = 0;
        std::shared_ptr<SocketClient> connection = m_listenSocket->Accept(&error);
        if (!connection) {
            if (m_stopping) {
                break;
            }
            if (isTransientAcceptError(error)) {
                ServerLog::log(LOGLEVEL_ERROR, std::string("ERROR on accept, retrying: ") + std::strerror(error));
                std::this_thread::sleep_for(kAcceptRetryPause);
                continue;
            }
            ServerLog::log(LOGLEVEL_DEBUG, "ERROR on accept");
            m_acceptLoopEnded = true;
            break;
        }
        ServerLog::log(LOGLEVEL_DEBUG, "New socket connection");
        ServerLog::log(LOGLEVEL_DEBUG, "after accept");

        std::lock_guard<std::mutex> lock(m_mutex);
        std::lock_guard<std::mutex> handshakes(m_handshakeMutex);
        if (m_numSocks + static_cast<int>(m_handshaking.size()) >= maxConnections) {
            ServerLog::log(LOGLEVEL_INFO, "Connection refused: max_connections reached");
            connection->Close();
            continue;
        }
        m_handshaking[connection->socketFd] = connection;
        bool started = DetachedThread::start(kHandshakeStackSize, [this, connection] { handshake(connection); });
        if (!started) {
            ServerLog::log(LOGLEVEL_ERROR, "Connection refused: cannot start its handshake");
            m_handshaking.erase(connection->socketFd);
            connection->Close();
        }
    }
}

void GameServer::handshake(const std::shared_ptr<SocketClient>& connection)
{
    const std::string version = RfbProtocol::versionMessage();
    bool ok = false;
    try {
        connection->sendExactSafe(version.data(), sz_rfbProtocolVersionMsg);
        char received[sz_rfbProtocolVersionMsg];
        connection->readExactSafeSync(received, sz_rfbProtocolVersionMsg);
        if (RfbProtocol::isSameVersion(received)) {
            ok = true;
        } else {
            ServerLog::log(LOGLEVEL_DEBUG, "*******Protocol versions are different*********");
        }
    } catch (const SendException&) {
        ServerLog::log(LOGLEVEL_ERROR, "*******************Caught an Exception acceptThreadLooop*************");
    }
    std::fflush(stdout);
    admit(connection, ok);
}

void GameServer::admit(const std::shared_ptr<SocketClient>& connection, bool handshaken)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::lock_guard<std::mutex> handshakes(m_handshakeMutex);
    const int sock = connection->socketFd;
    if (handshaken && !m_stopping) {
        m_sockSocketClientMap[sock] = connection;
        m_sockClientMap[sock] = std::make_unique<RfbClientInfo>(sock);
        addNewSock(sock);
    } else {
        connection->Close();
    }
    // Leaves the handshake list in the same step as it joins the admitted, so the cap never counts
    // it twice; notified under the lock, so stopServer cannot go on before this thread is done.
    m_handshaking.erase(sock);
    m_handshakesDone.notify_all();
}

void GameServer::readThreadLoop()
{
    time_t passTime = Clock::now();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastPingAllTime = passTime;
        m_lastRoomCheckTime = passTime;
    }
    while (!m_stopping) {
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::starting of while in readthreadloop");
        bool idle = true;
        while (idle && !m_stopping) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                idle = m_numSocks < 1;
            }
            if (idle) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (m_stopping) {
            break;
        }
        const time_t now = Clock::now();
        if (now == passTime) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        passTime = Clock::now();

        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop:: before taking lock");
        std::lock_guard<std::mutex> lock(m_mutex);
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop:: before calling periodiccheck");
        try {
            periodicCheck();
            ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop:: after calling periodiccheck");
        } catch (const SendException& e) {
            ServerLog::log(LOGLEVEL_INFO, "readThreadLoop:: Caught an Exception: before calling actionOnSocketClose");
            actionOnSocketClose(e.getSocket());
            ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop:: after calling actionOnSocketClose");
        }
        for (auto it = m_sockSocketClientMap.begin(); it != m_sockSocketClientMap.end();) {
            if (!it->second->isReadytoRead()) {
                ++it;
                continue;
            }
            const int sock = it->first;
            std::shared_ptr<SocketClient> connection = it->second;
            const std::uint64_t closesBefore = m_closeCount;
            try {
                handleMessage(*connection, sock);
            } catch (const SendException& e) {
                ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop*******************Exception:closing socket*************");
                actionOnSocketClose(e.getSocket());
                break;
            }
            // A message whose handling closed some connection may have taken this entry too.
            it = m_closeCount == closesBefore ? std::next(it) : m_sockSocketClientMap.upper_bound(sock);
        }
    }
}

int GameServer::readRest(SocketClient& connection, int sock, int type)
{
    const MessageFrame* frame = MessageFraming::frameFor(FrameReceiver::Server, type);
    char* buf = m_readBuffer.data();
    connection.readExactSafe(buf + 1, frame->headerSize - 1);
    if (!frame->hasPayload) {
        return 0;
    }
    const int payload = WireBytes::getInt32(buf + rfbPayloadLengthOffset);
    // The reader thread already refuses such lengths; a queue that holds one is not to be trusted.
    if (payload < 0 || payload > rfbMaxMessageSize - frame->headerSize) {
        throw SendException(sock);
    }
    connection.readExactSafe(buf + frame->headerSize, payload);
    return payload;
}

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

void GameServer::handleMessage(SocketClient& connection, int sock)
{
    char* buf = m_readBuffer.data();
    connection.readExactSafe(buf, 1);
    const int type = static_cast<unsigned char>(buf[0]);
    switch (type) {
    case rfbPing:
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop:: got rfbPing");
        readRest(connection, sock, type);
        m_sockLastPingRecvTimeMap[sock] = Clock::now();
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop:: got rfbPing before break;");
        break;
    case rfbClientIdentity: {
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbClientIdentity:: before break;");
        const int payload = readRest(connection, sock, type);
        handleClientIdentity(connection, sock, payload);
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbClientIdentity:: before break;");
        break;
    }
    case rfbCardMovedToHand: {
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbCardMovedToHand");
        readRest(connection, sock, type);
        auto id = socketClientIdMap.find(sock);
        if (id == socketClientIdMap.end()) {
            ServerLog::log(LOGLEVEL_DEBUG, "UnExp behav :case rfbCardMovedToHand:cliend not in socketClientIdMap");
        } else if (GameRoom* room = roomOfSocket(sock)) {
            const int fromHand = WireBytes::getInt32(buf + 8);
            const int toHand = WireBytes::getInt32(buf + 12);
            const int cardId = static_cast<unsigned char>(buf[16]);
            room->clientMovedCard(id->second, cardId, fromHand, toHand, buf[17] != 0, buf[18] != 0);
            broadCastGameStateInRoom(room);
        }
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbCardMovedToHand before break");
        break;
    }
    case rfbOk:
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbOk");
        readRest(connection, sock, type);
        if (GameRoom* room = roomOfSocket(sock)) {
            room->setOkForClient(socketClientIdMap[sock], true);
            room->afterPlayerOk();
            broadCastGameStateInRoom(room);
        }
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbOk::before break");
        break;
    case rfbRequestRoomList:
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbRequestRoomList::");
        readRest(connection, sock, type);
        handleRoomListRequest(connection);
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbRequestRoomList:: before break");
        break;
    case rfbRequestJoinRoom:
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbRequestJoinRoom::");
        readRest(connection, sock, type);
        handleJoinRoom(sock);
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbRequestJoinRoom::before break");
        break;
    case rfbChat: {
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbChat::before");
        const int payload = readRest(connection, sock, type);
        RfbChatMsgClass chat;
        GameRoom* room = roomOfSocket(sock);
        if (chat.parseFromBuff(buf, sz_rfbChatHeader + payload) > 0 && room != nullptr) {
            broadCastChatInRoom(room, chat.word1, chat.word1, chat.text);
        }
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbChat::before break");
        break;
    }
    default:
        ServerLog::log(LOGLEVEL_ERROR, "readThreadLoop*******************ERROR:got a default message*************");
        throw SendException(sock);
    }
}

void GameServer::handleClientIdentity(SocketClient& connection, int sock, int payloadLength)
{
    auto owned = m_sockClientMap.find(sock);
    if (owned == m_sockClientMap.end()) {
        return;
    }
    RfbClientInfo* record = owned->second.get();
    // A record shorter than its 40 bytes is a broken message; its sender is closed like any other
    // that sends one, never identified with a record it did not give.
    if (record->parseFromBuff(m_readBuffer.data() + sz_rfbClientIdentityHeader, payloadLength) < 0) {
        throw SendException(sock);
    }
    ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbClientIdentity:: before Assign ClientId ");
    if (clientIdClientMap.count(sock) != 0) {
        ServerLog::log(LOGLEVEL_ERROR, "ERROR::shit happened!");
        clientIdClientMap.erase(sock);
    }
    record->clientId = sock;
    record->socket = sock;
    socketClientIdMap[sock] = sock;
    clientIdClientMap[sock] = record;
    ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop::rfbClientIdentity:: after Assign ClientId ");

    char header[sz_rfbClientIdentityHeader] = {};
    header[0] = static_cast<char>(rfbClientIdentity);
    WireBytes::putInt32(header + rfbPayloadLengthOffset, sz_rfbClientID);
    char body[sz_rfbClientID];
    record->getInBuff(body, sz_rfbClientID);
    ServerLog::log(LOGLEVEL_DEBUG, "before sending rfbClientIdentity");
    connection.sendExactSafe(header, sz_rfbClientIdentityHeader);
    ServerLog::log(LOGLEVEL_DEBUG, "after sending rfbClientIdentity");
    ServerLog::log(LOGLEVEL_DEBUG, "before sending clientIdStruct");
    connection.sendExactSafe(body, sz_rfbClientID);
    ServerLog::log(LOGLEVEL_DEBUG, "after sending clientIdStruct");
}

void GameServer::handleRoomListRequest(SocketClient& connection)
{
    std::vector<char> reply(rfbMaxMessageSize, 0);
    int count = 0;
    char* entry = reply.data() + sz_rfbRoomListHeader;
    for (auto& [roomId, room] : roomIdRoomMap) {
        if (count == rfbMaxRoomsInList) {
            break;
        }
        WireBytes::putInt32(entry, roomId);
        WireBytes::putInt32(entry + 4, room->getNumClients());
        std::memcpy(entry + 8, room->m_roomText1, sz_rfbRoomText);
        std::memcpy(entry + 8 + sz_rfbRoomText, room->m_roomText2, sz_rfbRoomText);
        entry += sz_rfbRoomEntry;
        ++count;
    }
    reply[0] = static_cast<char>(rfbRoomList);
    WireBytes::putInt32(reply.data() + rfbPayloadLengthOffset, count * sz_rfbRoomEntry);
    WireBytes::putInt32(reply.data() + 8, count);
    ServerLog::log(LOGLEVEL_DEBUG, "before sending roomlist");
    connection.sendExactSafe(reply.data(), sz_rfbRoomListHeader + count * sz_rfbRoomEntry);
}

void GameServer::handleJoinRoom(int sock)
{
    auto id = socketClientIdMap.find(sock);
    if (id == socketClientIdMap.end()) {
        ServerLog::log(LOGLEVEL_DEBUG, "ERROR : rfbRequestJoinRoom :Unexpected behavior:not found in socketClientIdMap");
        return;
    }
    const char* buf = m_readBuffer.data();
    const int mode = WireBytes::getInt32(buf + 8);
    const int wantedRoomId = WireBytes::getInt32(buf + 12);
    if (mode == rfbJoinModeNoSeat) {
        return;
    }
    const int clientId = id->second;
    ServerLog::log(LOGLEVEL_DEBUG, "***Joining As ***");
    // A client seated twice would stay a member of its first room for good; it leaves it first.
    if (clientIdRoomIdMap.count(clientId) != 0) {
        leaveRoom(clientId);
        removeEmptyRooms();
    }
    GameRoom* room = getFreeRoomAndAddPlayer(wantedRoomId, mode == rfbJoinModeOpponent, clientId);
    // Recorded before the sends, so a failed send cannot leave the client seated but unknown.
    clientIdRoomIdMap[clientId] = room->m_roomId;
    broadCastGameStateInRoom(room);
    broadCastClientListInRoom(room);
}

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
    roomIdRoomMap[room->m_roomId] = std::move(owned);
    if (room->isFull()) {
        room->startGame();
    }
    return room;
}

void GameServer::periodicCheck()
{
    const time_t now = Clock::now();
    ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck:: before pinging");
    if (now - m_lastPingAllTime > 1) {
        PingAll();
        m_lastPingAllTime = now;
    }
    ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck:: after pinging");
    // Whole seconds: the room checks run at most once a second.
    if (now - m_lastRoomCheckTime < 1) {
        return;
    }
    for (auto it = roomIdRoomMap.begin(); it != roomIdRoomMap.end(); ++it) {
        GameRoom* room = it->second.get();
        ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck:: before shouldAddBot");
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
            room->setGSBroadCastPending(false);
        }
        ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck:: after getGSBroadCastPending");
        if (room->periodicCheck()) {
            broadCastGameStateInRoom(room);
        }
        ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck:: after broadCastGameStateInRoom");
    }
    m_lastRoomCheckTime = now;
}

void GameServer::PingAll()
{
    char ping[sz_rfbPingMsg] = {};
    ping[0] = static_cast<char>(rfbPing);
    const time_t now = Clock::now();
    std::set<int> handled;
    std::size_t i = 0;
    while (i < m_socks.size()) {
        const int sock = m_socks[i];
        if (handled.count(sock) != 0) {
            ++i;
            continue;
        }
        // Marked first: a close that could not take the socket off the list must not loop.
        handled.insert(sock);
        bool close = false;
        auto last = m_sockLastPingRecvTimeMap.find(sock);
        if (last != m_sockLastPingRecvTimeMap.end() && now - last->second > kPingTimeout) {
            ServerLog::log(LOGLEVEL_DEBUG, "Ping Time..");
            close = true;
        } else if (auto connection = m_sockSocketClientMap.find(sock); connection != m_sockSocketClientMap.end()) {
            try {
                connection->second->sendExactSafe(ping, sz_rfbPingMsg);
            } catch (const SendException&) {
                ServerLog::log(LOGLEVEL_DEBUG, "*******************Caught an Exception*************");
                close = true;
            }
        }
        if (!close) {
            ++i;
            continue;
        }
        const std::size_t before = m_socks.size();
        actionOnSocketClose(sock);
        // The list only shrank. Everything ahead of the old position was handled, so the walk
        // goes on where the first unhandled entry can now be, as a restart from the first entry
        // would, without walking the handled ones again.
        const std::size_t removed = before - m_socks.size();
        i = i > removed ? i - removed : 0;
    }
}

void GameServer::addNewSock(int sock)
{
    m_socks.push_back(sock);
    m_numSocks = static_cast<int>(m_socks.size());
    m_sockLastPingRecvTimeMap[sock] = Clock::now();
}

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
        if (it->second->getNumClients() == 0) {
            it = roomIdRoomMap.erase(it);
        } else {
            ++it;
        }
    }
}

void GameServer::leaveRoom(int clientId)
{
    auto seat = clientIdRoomIdMap.find(clientId);
    if (seat == clientIdRoomIdMap.end()) {
        return;
    }
    const int roomId = seat->second;
    clientIdRoomIdMap.erase(seat);
    auto found = roomIdRoomMap.find(roomId);
    if (found == roomIdRoomMap.end()) {
        return;
    }
    GameRoom* room = found->second.get();
    auto record = clientIdClientMap.find(clientId);
    if (record != clientIdClientMap.end()) {
        room->removePlayer(record->second);
    }
    room->removeSpectator(clientId);
    room->removeWaitingPlayer(clientId);
    try {
        broadCastClientListInRoom(room);
        broadCastGameStateInRoom(room);
    } catch (const SendException& e) {
        ServerLog::log(LOGLEVEL_INFO, "readThreadLoop:: Caught an Exception: before calling actionOnSocketClose");
        actionOnSocketClose(e.getSocket());
        ServerLog::log(LOGLEVEL_DEBUG, "readThreadLoop:: after calling actionOnSocketClose");
    }
}

void GameServer::actionOnSocketClose(int sock)
{
    ServerLog::log(LOGLEVEL_INFO, "**********actionOnSocketClose*************");
    ++m_closeCount;
    auto connection = m_sockSocketClientMap.find(sock);
    if (connection != m_sockSocketClientMap.end()) {
        // Its reader and writer end at once and the last of them frees it, descriptor included.
        connection->second->Close();
        m_sockSocketClientMap.erase(connection);
    }
    auto owned = m_sockClientMap.find(sock);
    if (owned == m_sockClientMap.end()) {
        removeSock(sock);
        return;
    }
    std::unique_ptr<RfbClientInfo> record = std::move(owned->second);
    const int clientId = record->clientId;
    m_sockClientMap.erase(owned);
    socketClientIdMap.erase(sock);
    m_sockLastPingRecvTimeMap.erase(sock);
    leaveRoom(clientId);
    clientIdClientMap.erase(clientId);
    removeEmptyRooms();
    removeSock(sock);
    ServerLog::log(LOGLEVEL_INFO, "Number of sockets remaining");
}

void GameServer::sendToClientId(int clientId, const char* bytes, int length)
{
    auto record = clientIdClientMap.find(clientId);
    if (record == clientIdClientMap.end()) {
        return;
    }
    auto connection = m_sockSocketClientMap.find(record->second->socket);
    if (connection == m_sockSocketClientMap.end()) {
        return;
    }
    connection->second->sendExactSafe(bytes, length);
}

void GameServer::broadCastBufferInRoom(GameRoom* room, const char* bytes, int length)
{
    ServerLog::log(LOGLEVEL_DEBUG, "before sending broadCastBufferInRoom");
    for (int id : room->m_players) {
        sendToClientId(id, bytes, length);
    }
    ServerLog::log(LOGLEVEL_DEBUG, "after sending broadCastBufferInRoom m_players");
    for (int id : room->m_spectators) {
        sendToClientId(id, bytes, length);
    }
    ServerLog::log(LOGLEVEL_DEBUG, "after sending broadCastBufferInRoom m_spectators");
    for (int id : room->m_waitingPlayers) {
        sendToClientId(id, bytes, length);
    }
    ServerLog::log(LOGLEVEL_DEBUG, "GameServer::broadCastBufferInRoom end");
}

void GameServer::broadCastGameStateInRoom(GameRoom* room)
{
    ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck::broadCastGameStateInRoom::start");
    std::vector<char> buffer(rfbMaxMessageSize);
    const int length = room->getCurrentGameState()->getInBuff(buffer.data(), rfbMaxMessageSize);
    broadCastBufferInRoom(room, buffer.data(), length);
    CribbageGameState& game = *room->m_currentGameState;
    if (!(isShowStage(game.getGameStage()) && !game.isAllPlayersOK())) {
        game.clearScoreHands();
    }
    ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck::broadCastGameStateInRoom::end");
}

void GameServer::broadCastClientListInRoom(GameRoom* room)
{
    ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck::broadCastClientListInRoom::start");
    RFBClientListClass list;
    for (int id : room->m_players) {
        auto record = clientIdClientMap.find(id);
        if (record != clientIdClientMap.end()) {
            list.addClient(*record->second);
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
        std::snprintf(record.name, sizeof record.name, "%s", bot.name.c_str());
        list.addClient(record);
    }
    ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck::broadCastClientListInRoom::m_bots");
    std::vector<char> buffer(rfbMaxMessageSize);
    const int length = list.getInBuff(buffer.data(), rfbMaxMessageSize);
    if (length > 0) {
        broadCastBufferInRoom(room, buffer.data(), length);
    }
    room->setClListBroadcastPending(false);
    ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck::broadCastClientListInRoom::end");
}

void GameServer::broadCastChatInRoom(GameRoom* room, int word1, int word2, const std::string& text)
{
    ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck::broadCastChatInRoom::start");
    RfbChatMsgClass chat;
    chat.word1 = word1;
    chat.word2 = word2;
    // A line too long for one message is cut to fit it.
    chat.text = text.substr(0, rfbMaxMessageSize - sz_rfbChatHeader - 1);
    std::vector<char> buffer(rfbMaxMessageSize);
    const int length = chat.getInBuff(buffer.data(), rfbMaxMessageSize);
    room->m_chatHistory += '\n';
    // The history is for the operator: one line per chat line, whatever control bytes a player sent.
    room->m_chatHistory += escapeControls(chat.text);
    // A room lives as long as somebody sits in it, and one member chatting without pause would
    // otherwise grow its history without end: only the latest whole lines are kept.
    if (room->m_chatHistory.size() > kMaxChatHistory) {
        std::size_t cut = room->m_chatHistory.find('\n', room->m_chatHistory.size() - kMaxChatHistory);
        room->m_chatHistory.erase(0, cut == std::string::npos ? room->m_chatHistory.size() : cut);
    }
    broadCastBufferInRoom(room, buffer.data(), length);
    ServerLog::log(LOGLEVEL_DEBUG, "periodicCheck::broadCastChatInRoom::end");
}

void GameServer::broadcastChatInAllRooms(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [roomId, room] : roomIdRoomMap) {
        broadCastChatInRoom(room.get(), 0, 0, text);
    }
}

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
