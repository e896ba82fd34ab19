#include "screens/GameManager.h"

#include "display/UserPreferences.h"
#include "engine/UserDefault.h"
#include "net/RFBClientListClass.h"
#include "net/RfbProtocol.h"
#include "screens/CardLayer.h"
#include "screens/ConnectionStatusLayer.h"
#include "screens/HUDLayer.h"
#include "screens/ScoreBoardLayer.h"

#include <cstdio>
#include <system_error>

namespace {

// Guards the one line written when the server's identity answer arrives.
std::mutex debugLogMutex;

const char* const kRemoteServerHostKey = "remoteServerHost";
const char* const kServerPortKey = "serverPort";

} // namespace

GameManager::GameManager(CardLayer* cardLayer, ConnectionStatusLayer* statusLayer,
                         ScoreBoardLayer* scoreBoardLayer, HUDLayer* hudLayer)
    : cardLayer(cardLayer), statusLayer(statusLayer), scoreBoardLayer(scoreBoardLayer), hudLayer(hudLayer)
{
    UserPreferences* preferences = UserPreferences::getInstance();
    std::string name = preferences->getUserName();
    myInfo = std::make_unique<RfbClientInfo>(kPlaceholderClientId, name.c_str(), "fbid",
                                             preferences->getProfilePicId());
    // Read here, on the UI thread, since the preferences belong to it; the connect thread uses it.
    m_singlePlayer = preferences->getIsSinglePlayerPreferred();
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    m_remoteHost = settings->getStringForKey(kRemoteServerHostKey, "");
    m_serverPort = settings->getIntegerForKey(kServerPortKey, ServerConnection::kDefaultPort);
}

GameManager::~GameManager()
{
    closeServerConnection();
    if (m_connectThread.joinable()) {
        m_connectThread.join();
    }
}

void GameManager::triggerConnection()
{
    if (m_connectThread.joinable()) {
        return;
    }
    try {
        m_connectThread = std::thread(&GameManager::connectThread, this);
    } catch (const std::system_error&) {
        std::printf("GameManager/triggerConnection : couldn't create thread\n");
        std::fflush(stdout);
    }
}

void* GameManager::connectThread(void* gameManager)
{
    static_cast<GameManager*>(gameManager)->initConnectionToServer();
    return nullptr;
}

void GameManager::initConnectionToServer()
{
    ServerConnection* server;
    {
        std::lock_guard<std::mutex> lock(m_connectionLock);
        if (m_closed) {
            return;
        }
        connection = std::make_unique<ServerConnection>(m_remoteHost, m_serverPort);
        server = connection.get();
    }
    // Registered before connecting, so that a first connection that fails is reported too.
    for (MsgType type : {rfbChat, rfbClientIdentity, rfbRoomList, rfbGameState, rfbClientList,
                         rfbSocketDisconnected}) {
        server->registerForOnServerResponse(type, this);
    }
    server->initialize();
    if (server->getState() != ServerConnection::kStateHandshaken) {
        return;
    }
    RfbClientInfo own = getMyInfo();
    server->RequestClientInfo(&own);
    server->requestRoomList();
    server->requestJoinRoom(0, m_singlePlayer ? rfbJoinModeComputer : rfbJoinModeOpponent);
}

void GameManager::OnServerResponse(MsgType type, char* buffer, int length)
{
    switch (type) {
    case rfbSocketDisconnected:
        if (statusLayer != nullptr) {
            statusLayer->serverSocketTimeout();
        }
        break;
    case rfbClientIdentity:
        onClientIdentity(buffer, length);
        break;
    case rfbGameState:
        onGameState(buffer, length);
        break;
    case rfbClientList: {
        RFBClientListClass list;
        if (list.parseFromBuff(buffer, length) < 0) {
            break;
        }
        if (statusLayer != nullptr) {
            statusLayer->ClientListFromServer(list);
        }
        if (scoreBoardLayer != nullptr) {
            scoreBoardLayer->ClientListFromServer(list);
        }
        if (hudLayer != nullptr) {
            hudLayer->ClientListFromServer(list);
        }
        break;
    }
    case rfbChat: {
        RfbChatMsgClass line;
        if (line.parseFromBuff(buffer, length) >= 0 && statusLayer != nullptr) {
            statusLayer->chatFromServer(line);
        }
        break;
    }
    default:
        break;
    }
}

void GameManager::onClientIdentity(char* buffer, int length)
{
    ServerConnection* server = getConnection();
    if (length != sz_rfbClientID) {
        std::printf("\n<<<<<<<<<<protocol error>>>>>>>>>>>>>>>:::(buffLen != sz_rfbClientID)\n");
        std::fflush(stdout);
        // A broken server costs this table its connection, not the player the whole app.
        if (server != nullptr) {
            server->dropConnection();
            server->socketGotDisconnected();
        }
        return;
    }
    int clientId;
    {
        std::lock_guard<std::mutex> lock(m_myInfoLock);
        myInfo->parseFromBuff(buffer + sz_rfbClientIdentityHeader, sz_rfbClientID);
        clientId = myInfo->clientId;
    }
    std::lock_guard<std::mutex> lock(debugLogMutex);
    std::printf("ClientID:%dSocket:%d", clientId, server != nullptr ? server->getSocket() : -1);
    std::fflush(stdout);
}

void GameManager::onGameState(char* buffer, int length)
{
    if (gameState.parseFromBuff(buffer, length) < 0) {
        return;
    }
    if (gameState.getHandByID(getMyClientId()) == nullptr) {
        gameState.debugPrint();
    }
    if (cardLayer != nullptr) {
        cardLayer->gameStateFromServer(gameState);
    }
    if (scoreBoardLayer != nullptr) {
        scoreBoardLayer->gameStateFromServer(gameState);
    }
    if (hudLayer != nullptr) {
        hudLayer->gameStateFromServer(gameState);
    }
}

void GameManager::SendMoveCardToServer(int cardId, int fromHandId, int toHandId, bool faceUpForAll,
                                       bool faceUpForOwner)
{
    if (ServerConnection* server = getConnection()) {
        server->sendMoveCardMsg(cardId, fromHandId, toHandId, faceUpForAll, faceUpForOwner);
    }
}

void GameManager::SendOKToServer()
{
    if (ServerConnection* server = getConnection()) {
        server->sendOkMsg();
    }
}

void GameManager::sendChatMsg(const RfbChatMsgClass& line)
{
    if (ServerConnection* server = getConnection()) {
        server->sendChatMsg(line);
    }
}

void GameManager::closeServerConnection()
{
    ServerConnection* server;
    {
        std::lock_guard<std::mutex> lock(m_connectionLock);
        m_closed = true;
        server = connection.get();
    }
    if (server != nullptr) {
        server->closeConnection();
    }
}

ServerConnection* GameManager::getConnection()
{
    std::lock_guard<std::mutex> lock(m_connectionLock);
    return connection.get();
}

RfbClientInfo GameManager::getMyInfo()
{
    std::lock_guard<std::mutex> lock(m_myInfoLock);
    return *myInfo;
}

int GameManager::getMyClientId()
{
    std::lock_guard<std::mutex> lock(m_myInfoLock);
    return myInfo->clientId;
}
