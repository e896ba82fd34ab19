#include "screens/GameManager.h"

#include "display/UserPreferences.h"
#include "engine/UserDefault.h"
#include "net/RFBClientListClass.h"
#include "net/RfbProtocol.h"

#include <algorithm>
#include <cstdio>

namespace {

// The in-process server's port, when it is reached over TCP; the remote server has its own.
const char* const kServerPortKey = "serverPort";

// Set by tests only, before the game managers they make; the UI thread reads them.
ReconnectBackoff::Duration g_reconnectFirst = ReconnectBackoff::kFirst;
ReconnectBackoff::Duration g_reconnectLongest = ReconnectBackoff::kLongest;

float seconds(ReconnectBackoff::Duration delay)
{
    return static_cast<float>(delay.count()) / 1000.0f;
}

} // namespace

void GameManager::setReconnectDelays(ReconnectBackoff::Duration first, ReconnectBackoff::Duration longest)
{
    g_reconnectFirst = first;
    g_reconnectLongest = longest;
}

GameManager::GameManager()
    : m_handler([this](MsgType type, char* buffer, int length) { OnServerResponse(type, buffer, length); },
                [this](const RfbMessage& message, char* buffer, int length) { OnServerMessage(message, buffer, length); }),
      m_backoff(g_reconnectFirst, g_reconnectLongest), m_firstDelay(g_reconnectFirst)
{
    UserPreferences* preferences = UserPreferences::getInstance();
    const std::string name = preferences->getUserName();
    m_myInfo = RfbClientInfo(kPlaceholderClientId, name.c_str(), "fbid", preferences->getProfilePicId());
    m_view.myClientId = m_myInfo.clientId;
    m_singlePlayer = preferences->getIsSinglePlayerPreferred();
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    m_remoteHost = preferences->getRemoteServerHost();
    m_remotePort = preferences->getRemoteServerPort();
    m_serverPort = settings->getIntegerForKey(kServerPortKey, ServerConnection::kDefaultPort);
}

GameManager::~GameManager()
{
    closeServerConnection();
}

void GameManager::addListener(GameViewListener* listener)
{
    if (listener != nullptr && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end()) {
        m_listeners.push_back(listener);
    }
}

void GameManager::removeListener(GameViewListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void GameManager::tell(GameViewListener::Change change)
{
    // A copy: a listener may leave while it is told.
    const std::vector<GameViewListener*> listeners = m_listeners;
    for (GameViewListener* listener : listeners) {
        listener->gameViewChanged(m_view, change);
    }
}

void GameManager::setLink(GameView::Link link, bool seatLost)
{
    m_view.link = link;
    m_view.seatLost = seatLost;
    tell(GameViewListener::Change::Link);
}

void GameManager::triggerConnection()
{
    if (m_phase != Phase::Idle) {
        return;
    }
    // The computer is the device's own: a game against it never waits for a network.
    connect(m_remoteHost, m_remotePort, true, m_singlePlayer);
}

void GameManager::connect(const std::string& host, int port, bool localFallback, bool localOnly)
{
    if (m_connection) {
        m_connection->closeConnection();
    }
    m_connection = std::make_unique<ServerConnection>(host, port, localFallback, m_serverPort, m_localLink);
    m_connection->setKeyProver(m_keyProver);
    if (localOnly) {
        m_connection->skipRemote();
    }
    m_lossPending = false;
    // Registered before connecting, so that a connection that fails is reported too.
    for (MsgType type : {rfbChat, rfbClientIdentity, rfbRoomList, rfbGameState, rfbClientList,
                         rfbSocketDisconnected, rfbSeatToken, rfbReclaimResult, rfbChatFrom, rfbTurnLimit}) {
        m_connection->registerForOnServerResponse(type, &m_handler);
    }
    m_phase = Phase::Connecting;
    m_connection->initialize();
}

void GameManager::update(float dt)
{
    if (m_phase == Phase::Idle || m_phase == Phase::Closed) {
        return;
    }
    if (m_connection) {
        m_connection->update();
    }
    if (m_lossPending && m_phase != Phase::Pausing) {
        // In the background nothing is tried; the return goes on from here.
        if (!m_background) {
            startReconnect();
        }
        return;
    }
    switch (m_phase) {
    case Phase::Connecting:
        if (m_connection->getState() == ServerConnection::kStateHandshaken) {
            onHandshaken();
        }
        break;
    case Phase::Pausing:
        if (m_background) {
            break;
        }
        m_waitLeft -= dt;
        if (m_waitLeft <= 0.0f) {
            reconnectOnce();
        }
        break;
    case Phase::Reclaiming:
        if (m_reclaimAnswer) {
            onReclaimAnswer(*m_reclaimAnswer);
            break;
        }
        m_waitLeft -= dt;
        if (m_waitLeft <= 0.0f) {
            // No answer in time: as good as lost.
            m_lossPending = true;
        }
        break;
    case Phase::ReclaimPause:
        m_waitLeft -= dt;
        if (m_waitLeft <= 0.0f) {
            sendReclaim();
        }
        break;
    default:
        break;
    }
}

void GameManager::onHandshaken()
{
    ServerConnection& server = *m_connection;
    m_reachedHost = server.connectedHost();
    m_reachedPort = server.connectedPort();
    m_reachedLocalLink = server.usedLocalLink();
    m_reachedServer = true;
    m_phase = Phase::Playing;
    if (m_firstConnection) {
        askToBeSeated(server);
        return;
    }
    m_hadSeat = m_seated;
    m_seated = false;
    askForSeatBack(server);
}

void GameManager::askToBeSeated(ServerConnection& server)
{
    RfbClientInfo own = m_myInfo;
    // A new connection is a new client to the server until it answers with the id.
    own.clientId = kPlaceholderClientId;
    server.RequestClientInfo(&own);
    server.requestRoomList();
    // Nobody else can reach the in-process server, so a player whose online server did not answer
    // is told so and plays the computer at once.
    const bool offline = !m_singlePlayer && server.usedLocalFallback() && !m_remoteHost.empty();
    if (offline) {
        setLink(GameView::Link::Offline);
    }
    server.requestJoinRoom(0, m_singlePlayer || offline ? rfbJoinModeComputer : rfbJoinModeOpponent);
}

void GameManager::askForSeatBack(ServerConnection& server)
{
    if (!server.hasExtension() || !m_seatToken) {
        askToBeSeated(server);
        // A join seats the player at a new table: the seat they had is gone.
        m_reconnecting = false;
        m_backoff.reset();
        setLink(GameView::Link::Restored, m_hadSeat);
        return;
    }
    RfbClientInfo own = m_myInfo;
    own.clientId = kPlaceholderClientId;
    server.RequestClientInfo(&own);
    m_reclaimTries = 0;
    sendReclaim();
}

void GameManager::sendReclaim()
{
    m_reclaimAnswer.reset();
    ++m_reclaimTries;
    m_connection->sendReclaimSeat(*m_seatToken);
    m_waitLeft = kReclaimAnswerLimit;
    m_phase = Phase::Reclaiming;
}

void GameManager::onReclaimAnswer(RfbReclaimResult answer)
{
    m_reclaimAnswer.reset();
    if (answer == RfbReclaimResult::GivenBack) {
        m_phase = Phase::Playing;
        m_reconnecting = false;
        m_backoff.reset();
        setLink(GameView::Link::Restored, false);
        return;
    }
    if (answer == RfbReclaimResult::StillConnected && m_reclaimTries < kReclaimTriesWhileStillConnected) {
        // The server has not noticed the old connection's end yet; it will, within its silence
        // limit.
        m_waitLeft = seconds(m_firstDelay);
        m_phase = Phase::ReclaimPause;
        return;
    }
    joinAfresh();
}

void GameManager::joinAfresh()
{
    m_seatToken.reset();
    m_connection->requestRoomList();
    m_connection->requestJoinRoom(0, m_singlePlayer ? rfbJoinModeComputer : rfbJoinModeOpponent);
    m_phase = Phase::Playing;
    m_reconnecting = false;
    m_backoff.reset();
    setLink(GameView::Link::Restored, m_hadSeat);
}

void GameManager::startReconnect()
{
    m_lossPending = false;
    m_reconnecting = true;
    setLink(GameView::Link::Reconnecting);
    m_waitLeft = seconds(m_backoff.next());
    m_phase = Phase::Pausing;
}

void GameManager::reconnectOnce()
{
    m_firstConnection = !m_reachedServer;
    if (!m_reachedServer) {
        // Before any server was reached, it is tried as at first.
        connect(m_remoteHost, m_remotePort, true, m_singlePlayer);
    } else if (m_reachedLocalLink) {
        connect(m_remoteHost, m_remotePort, true, true);
    } else {
        // Back to the server that had the seat, not to another one.
        connect(m_reachedHost, m_reachedPort, false, false);
    }
}

void GameManager::onConnectionLost()
{
    if (m_phase == Phase::Closed) {
        return;
    }
    // Told before the reconnect starts, so the table reads the loss before "Reconnecting…".
    m_lossPending = true;
    setLink(GameView::Link::Lost);
}

void GameManager::OnServerResponse(MsgType type, char*, int)
{
    if (type == rfbSocketDisconnected) {
        onConnectionLost();
    } else if (type == rfbClientIdentity) {
        // An identity answer that is no record: a broken server.
        protocolError();
    }
    // Any other message whose bytes make no record is dropped.
}

void GameManager::OnServerMessage(const RfbMessage& message, char*, int length)
{
    if (const auto* identity = std::get_if<RfbClientIdentityMsg>(&message)) {
        onClientIdentity(identity->client, length);
    } else if (const auto* state = std::get_if<RfbGameStateMsg>(&message)) {
        onGameState(state->state);
    } else if (const auto* clients = std::get_if<RfbClientListMsg>(&message)) {
        m_view.previousClients = std::move(m_view.clients);
        m_view.clients = clients->list;
        tell(GameViewListener::Change::Clients);
    } else if (const auto* chat = std::get_if<RfbChatMsg>(&message)) {
        m_view.chat = GameView::ChatLine{chat->line, std::nullopt, false, false};
        tell(GameViewListener::Change::Chat);
    } else if (const auto* from = std::get_if<RfbChatFromMsg>(&message)) {
        onChatFrom(*from);
    } else if (const auto* token = std::get_if<RfbSeatTokenMsg>(&message)) {
        m_seatToken = token->token;
    } else if (const auto* answer = std::get_if<RfbReclaimResultMsg>(&message)) {
        m_reclaimAnswer = answer->result;
    } else if (const auto* limits = std::get_if<RfbTurnLimitMsg>(&message)) {
        m_view.turnLimits = limits->entries;
        tell(GameViewListener::Change::TurnLimits);
    }
    // A room list changes nothing.
}

void GameManager::protocolError()
{
    std::printf("\n<<<<<<<<<<protocol error>>>>>>>>>>>>>>>:::(buffLen != sz_rfbClientID)\n");
    std::fflush(stdout);
    // A broken server costs this table its connection, not the player the whole app.
    if (m_connection) {
        m_connection->closeConnection();
        m_connection->socketGotDisconnected();
    }
}

void GameManager::onClientIdentity(const RfbClientInfo& client, int length)
{
    if (length != sz_rfbClientID) {
        protocolError();
        return;
    }
    m_myInfo = client;
    m_view.myClientId = m_myInfo.clientId;
    std::printf("ClientID:%dSocket:%d", m_myInfo.clientId, m_connection ? m_connection->getSocket() : -1);
    std::fflush(stdout);
}

void GameManager::onGameState(const RFBGameStateClass& state)
{
    if (m_holdingEnd && state.getGameStage() != STAGE_GAME_OVER) {
        m_heldState = state;
        return;
    }
    m_holdingEnd = state.getGameStage() == STAGE_GAME_OVER;
    m_view.state = state;
    m_view.hasState = true;
    if (m_view.state.getHandByID(m_myInfo.clientId) == nullptr) {
        m_view.state.debugPrint();
    } else {
        m_seated = true;
    }
    tell(GameViewListener::Change::State);
}

void GameManager::onChatFrom(const RfbChatFromMsg& from)
{
    RfbChatMsgClass line;
    line.word1 = from.word1;
    line.word2 = from.word2;
    line.text = from.text;
    const std::optional<std::string> sender =
        from.senderId == rfbChatFromOperator ? std::optional<std::string>() : std::optional<std::string>(from.senderName);
    m_view.chat = GameView::ChatLine{line, sender, from.senderId == m_myInfo.clientId, false,
                                     from.senderId == rfbChatFromOperator};
    tell(GameViewListener::Change::Chat);
}

bool GameManager::SendCutAtPlaceToServer(int place)
{
    return m_connection && m_connection->sendCutAtPlace(place);
}

void GameManager::SendMoveCardToServer(int cardId, int fromHandId, int toHandId, bool faceUpForAll,
                                       bool faceUpForOwner)
{
    if (m_connection) {
        m_connection->sendMoveCardMsg(cardId, fromHandId, toHandId, faceUpForAll, faceUpForOwner);
    }
}

void GameManager::playAgain()
{
    // The OK answers the game's end; once the server has gone on by itself there is none to give.
    if (!m_heldState) {
        SendOKToServer();
    }
    m_holdingEnd = false;
    if (m_heldState) {
        const RFBGameStateClass latest = *m_heldState;
        m_heldState.reset();
        onGameState(latest);
    }
}

void GameManager::SendOKToServer()
{
    if (m_connection) {
        m_connection->sendOkMsg();
    }
}

void GameManager::sendChatMsg(const RfbChatMsgClass& line)
{
    if (!m_connection) {
        return;
    }
    m_connection->sendChatMsg(line);
    m_view.chat = GameView::ChatLine{line, std::nullopt, true, true};
    tell(GameViewListener::Change::Chat);
}

void GameManager::closeServerConnection()
{
    m_phase = Phase::Closed;
    m_reconnecting = false;
    if (m_connection) {
        m_connection->closeConnection();
    }
}

void GameManager::pausePings()
{
    m_background = true;
    if (m_connection) {
        m_connection->pausePingThread();
    }
}

void GameManager::resumePings()
{
    m_background = false;
    // A connection lost in the background is tried again at once, not after the longest pause.
    m_backoff.reset();
    if (m_phase == Phase::Pausing) {
        m_waitLeft = 0.0f;
    }
    if (m_connection) {
        m_connection->resumePingThread();
    }
}
