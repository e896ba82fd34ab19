/*
 * Keeps a game table connected to its server and passes what the server sends to the table's
 * layers. A connect thread makes the first connection, then sleeps until a loss is reported, waits
 * a delay from m_backoff and tries again, asking for the old seat when it holds a token. Messages
 * come in through OnServerResponse; the player's actions go out through currentConnection().
 * m_connectionLock guards the connection and the flags the threads share, and m_linkWake announces
 * changes to them. triggerConnection starts the thread, and closeServerConnection ends the work
 * for good.
 */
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

// The constructor reads these settings once, so a changed value takes effect with the next
// GameManager.
const char* const kRemoteServerHostKey = "remoteServerHost";
const char* const kRemoteServerPortKey = "remoteServerPort";
// The in-process server's port; the remote server has its own.
const char* const kServerPortKey = "serverPort";

// How often a reclaim is tried again while the server still holds the seat's earlier
// connection: a little past the server's 50 seconds of silence, at the first pause apart.
constexpr int kReclaimTriesWhileStillConnected = 60;
// How long an answer to a reclaim may take before the connection counts as lost.
constexpr std::chrono::seconds kReclaimAnswerLimit{15};

// In milliseconds. Atomic because the connect thread reads the first delay while another thread
// may set it.
std::atomic<long> g_reconnectFirstMs{ReconnectBackoff::kFirst.count()};
std::atomic<long> g_reconnectLongestMs{ReconnectBackoff::kLongest.count()};

} // namespace

// A running manager keeps the backoff it was built with; there the new first delay counts only for
// the pauses between reclaim tries. Managers built later take both values.
void GameManager::setReconnectDelays(ReconnectBackoff::Duration first, ReconnectBackoff::Duration longest)
{
    g_reconnectFirstMs = static_cast<long>(first.count());
    g_reconnectLongestMs = static_cast<long>(longest.count());
}

// Gathers the player's details and the server settings, but connects to nothing until
// triggerConnection is called. The client id is a placeholder until onClientIdentity reads the
// real one.
GameManager::GameManager(CardLayer* cardLayer, ConnectionStatusLayer* statusLayer,
                         ScoreBoardLayer* scoreBoardLayer, HUDLayer* hudLayer)
    : m_backoff(ReconnectBackoff::Duration(g_reconnectFirstMs.load()),
                ReconnectBackoff::Duration(g_reconnectLongestMs.load())),
      cardLayer(cardLayer), statusLayer(statusLayer), scoreBoardLayer(scoreBoardLayer), hudLayer(hudLayer)
{
    UserPreferences* preferences = UserPreferences::getInstance();
    std::string name = preferences->getUserName();
    myInfo = std::make_unique<RfbClientInfo>(kPlaceholderClientId, name.c_str(), "fbid",
                                             preferences->getProfilePicId());
    // Read here, on the UI thread, since the preferences belong to it; the connect thread uses it.
    m_singlePlayer = preferences->getIsSinglePlayerPreferred();
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    m_remoteHost = settings->getStringForKey(kRemoteServerHostKey, "");
    m_remotePort = settings->getIntegerForKey(kRemoteServerPortKey, ServerConnection::kDefaultPort);
    m_serverPort = settings->getIntegerForKey(kServerPortKey, ServerConnection::kDefaultPort);
}

// Closing comes before the join: it sets m_closed and wakes the connect thread out of its waits.
// Joined first, a thread asleep in waitForLoss would never end.
GameManager::~GameManager()
{
    closeServerConnection();
    if (m_connectThread.joinable()) {
        m_connectThread.join();
    }
}

// A manager starts one connect thread at most. The thread stays joinable even after its function
// has returned, so a second call does nothing, also after closing.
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
    auto* self = static_cast<GameManager*>(gameManager);
    // The first try returns no result. If it fails, the loss reported by the connection sets
    // m_lost, and the loop takes over from there.
    self->initConnectionToServer();
    self->reconnectLoop();
    return nullptr;
}

// Closes the current connection and puts a new, not yet started one in its place; none once the
// manager is closed. The old one is closed outside the lock, because its threads may be in a
// handler that needs m_connectionLock and closing waits for them to end.
std::shared_ptr<ServerConnection> GameManager::replaceConnection(const std::string& host, int port,
                                                                 bool localFallback)
{
    std::shared_ptr<ServerConnection> old;
    {
        std::lock_guard<std::mutex> lock(m_connectionLock);
        old = connection;
    }
    if (old) {
        // Its threads end here, so none of them reports to this game manager any more.
        old->closeConnection();
    }
    std::lock_guard<std::mutex> lock(m_connectionLock);
    // Checked under the same lock that stores the new connection. So closeServerConnection either
    // finds the new connection and closes it, or has set m_closed in time for none to be made.
    if (m_closed) {
        return nullptr;
    }
    connection = std::make_shared<ServerConnection>(host, port, localFallback, m_serverPort);
    // Cleared after the old connection has ended, so its last loss report does not count against
    // the new one, and before the new one is registered, so a loss of its own is not wiped out.
    m_lost = false;
    // Registered before connecting, so that a connection that fails is reported too.
    for (MsgType type : {rfbChat, rfbClientIdentity, rfbRoomList, rfbGameState, rfbClientList,
                         rfbSocketDisconnected, rfbSeatToken, rfbReclaimResult, rfbChatFrom, rfbTurnLimit}) {
        connection->registerForOnServerResponse(type, this);
    }
    return connection;
}

void GameManager::askToBeSeated(ServerConnection& server)
{
    RfbClientInfo own = getMyInfo();
    // A new connection is a new client to the server until it answers with the id.
    own.clientId = kPlaceholderClientId;
    server.RequestClientInfo(&own);
    server.requestRoomList();
    // Nobody else can reach the in-process server, so a player whose online server did not answer
    // is told so and plays the computer at once.
    const bool offline = server.usedLocalFallback() && !m_remoteHost.empty();
    if (offline && statusLayer != nullptr) {
        statusLayer->serverOffline();
    }
    server.requestJoinRoom(0, m_singlePlayer || offline ? rfbJoinModeComputer : rfbJoinModeOpponent);
}

void GameManager::initConnectionToServer()
{
    std::shared_ptr<ServerConnection> server = replaceConnection(m_remoteHost, m_remotePort, true);
    if (!server) {
        return;
    }
    // On failure this simply returns: reconnectLoop hears of it through the loss report.
    server->initialize();
    if (server->getState() != ServerConnection::kStateHandshaken) {
        return;
    }
    noteServerReached(*server);
    askToBeSeated(*server);
}

// Takes the address from the connection and not from the settings, since with the local fallback
// the server reached can be another than the one asked for. reconnectOnce goes back to this
// address.
void GameManager::noteServerReached(ServerConnection& server)
{
    std::lock_guard<std::mutex> lock(m_connectionLock);
    m_reachedHost = server.connectedHost();
    m_reachedPort = server.connectedPort();
    m_reachedServer = true;
}

bool GameManager::waitForLoss()
{
    std::unique_lock<std::mutex> lock(m_connectionLock);
    // A loss during background time leaves the thread asleep until resumePings clears
    // m_background. A loss reported before the wait began is not missed, because the condition is
    // tested first.
    m_linkWake.wait(lock, [this] { return m_closed || (m_lost && !m_background); });
    return !m_closed;
}

// Waits up to `delay`, and longer while the app is in the background; false once the manager is
// closed. With a delay of 8 seconds, a return to the foreground after 3 ends the wait at 3.
bool GameManager::pause(ReconnectBackoff::Duration delay)
{
    std::unique_lock<std::mutex> lock(m_connectionLock);
    // A return to the foreground from before this pause must not cut it short.
    m_foregroundWake = false;
    m_linkWake.wait_for(lock, delay, [this] { return m_closed || m_foregroundWake; });
    // In the background nothing is tried; the return wakes the loop again.
    m_linkWake.wait(lock, [this] { return m_closed || !m_background; });
    return !m_closed;
}

// One try at a new connection and a seat. False sends reconnectLoop into another round with the
// next delay.
bool GameManager::reconnectOnce()
{
    std::string host = m_remoteHost;
    int port = m_remotePort;
    bool localFallback = true;
    {
        // Back to the server that had the seat, not to another one; before any server was reached,
        // both are tried as at first.
        std::lock_guard<std::mutex> lock(m_connectionLock);
        if (m_reachedServer) {
            host = m_reachedHost;
            port = m_reachedPort;
            localFallback = false;
        }
    }
    std::shared_ptr<ServerConnection> server = replaceConnection(host, port, localFallback);
    if (!server) {
        return false;
    }
    server->initialize();
    if (server->getState() != ServerConnection::kStateHandshaken) {
        return false;
    }
    noteServerReached(*server);
    bool hadSeat;
    {
        std::lock_guard<std::mutex> lock(m_connectionLock);
        // Read and cleared in one hold of the lock, so that from here on the flag speaks for the
        // new connection. onGameState sets it again when a state contains the player's hand.
        hadSeat = m_seated;
        m_seated = false;
    }
    return askForSeatBack(*server, hadSeat);
}

// Gets the player seated on a new connection. Without the extension or a token it joins like a
// first-time player; otherwise it reclaims the seat, and joins anew if the server refuses or the
// tries run out. False means no answer came or the manager was closed.
bool GameManager::askForSeatBack(ServerConnection& server, bool hadSeat)
{
    std::optional<RfbSeatToken> token;
    {
        std::lock_guard<std::mutex> lock(m_connectionLock);
        token = m_seatToken;
    }
    if (!server.hasExtension() || !token) {
        askToBeSeated(server);
        if (statusLayer != nullptr) {
            // A join seats the player at a new table: the seat they had is gone.
            statusLayer->connectionRestored(hadSeat);
        }
        return true;
    }
    RfbClientInfo own = getMyInfo();
    own.clientId = kPlaceholderClientId;
    server.RequestClientInfo(&own);
    for (int tries = 0; tries < kReclaimTriesWhileStillConnected; ++tries) {
        {
            std::lock_guard<std::mutex> lock(m_connectionLock);
            // Emptied before the request goes out, so the answer to an earlier try is not taken
            // for the answer to this one.
            m_reclaimAnswer.reset();
        }
        server.sendReclaimSeat(*token);
        const std::optional<RfbReclaimResult> answer = waitForReclaimAnswer();
        if (!answer) {
            return false;
        }
        if (*answer == RfbReclaimResult::GivenBack) {
            if (statusLayer != nullptr) {
                statusLayer->connectionRestored(false);
            }
            return true;
        }
        // Any other refusal is final, so asking again would gain nothing; the code below joins a
        // new table.
        if (*answer != RfbReclaimResult::StillConnected) {
            break;
        }
        // The server has not noticed the old connection's end yet; it will, within its silence
        // limit.
        if (!pause(ReconnectBackoff::Duration(g_reconnectFirstMs.load()))) {
            return false;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_connectionLock);
        // The token did not win the seat back, so it is dropped. This happens before the join
        // request, as a token the server sends for the new seat would otherwise be erased.
        m_seatToken.reset();
    }
    server.requestRoomList();
    server.requestJoinRoom(0, m_singlePlayer ? rfbJoinModeComputer : rfbJoinModeOpponent);
    if (statusLayer != nullptr) {
        statusLayer->connectionRestored(hadSeat);
    }
    return true;
}

// None on a loss, on closing, or when the limit passes with m_reclaimAnswer still empty. A loss
// outweighs an answer that has already come, since a seat on a dead connection is of no use.
std::optional<RfbReclaimResult> GameManager::waitForReclaimAnswer()
{
    std::unique_lock<std::mutex> lock(m_connectionLock);
    m_linkWake.wait_for(lock, kReclaimAnswerLimit, [this] { return m_closed || m_lost || m_reclaimAnswer; });
    if (m_closed || m_lost) {
        return std::nullopt;
    }
    return m_reclaimAnswer;
}

// Each round waits for a loss, shows it, pauses and tries once. The pause comes before the first
// try too. The lock is held in short stretches, never across the pause or the try, because the
// handlers and the UI thread need it meanwhile.
void GameManager::reconnectLoop()
{
    while (waitForLoss()) {
        {
            std::lock_guard<std::mutex> lock(m_connectionLock);
            m_reconnecting = true;
        }
        if (statusLayer != nullptr) {
            statusLayer->reconnectStarted();
        }
        ReconnectBackoff::Duration delay;
        {
            std::lock_guard<std::mutex> lock(m_connectionLock);
            delay = m_backoff.next();
        }
        if (!pause(delay)) {
            return;
        }
        if (reconnectOnce()) {
            // m_lost is left alone here: if the new connection was lost again in the meantime,
            // waitForLoss returns at once and the next round begins. The backoff needs the lock
            // because resumePings resets it from outside this thread.
            std::lock_guard<std::mutex> lock(m_connectionLock);
            m_backoff.reset();
            m_reconnecting = false;
        } else {
            std::lock_guard<std::mutex> lock(m_connectionLock);
            // The try failed: the loop waits for nothing more and tries again.
            m_lost = !m_closed;
        }
    }
}

void GameManager::onConnectionLost()
{
    // Told before the reconnect starts, so the table reads the loss before "Reconnecting…".
    if (statusLayer != nullptr) {
        statusLayer->serverSocketTimeout();
    }
    {
        std::lock_guard<std::mutex> lock(m_connectionLock);
        m_lost = true;
    }
    // Wakes waitForLoss, and also waitForReclaimAnswer, which would otherwise sit out its whole
    // time limit.
    m_linkWake.notify_all();
}

// Called by the connection for the message types registered in replaceConnection, on its own
// thread and not the UI thread. Layers may be null, so each is tested before use.
void GameManager::OnServerResponse(MsgType type, char* buffer, int length)
{
    switch (type) {
    case rfbSocketDisconnected:
        onConnectionLost();
        break;
    case rfbClientIdentity:
        onClientIdentity(buffer, length);
        break;
    case rfbGameState:
        onGameState(buffer, length);
        break;
    case rfbClientList: {
        RFBClientListClass list;
        // A list that does not parse is dropped before any layer hears of it.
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
            // This message names no sender, so the line goes on without one and is not marked as
            // the player's own; the status layer has to recognise a returned line by its text.
            statusLayer->chatFromServer(line);
        }
        break;
    }
    case rfbSeatToken: {
        std::lock_guard<std::mutex> lock(m_connectionLock);
        // The newest token replaces the one before; askForSeatBack uses it after the next loss.
        m_seatToken = RfbExtensionMessages::readSeatToken(buffer);
        break;
    }
    case rfbReclaimResult: {
        {
            std::lock_guard<std::mutex> lock(m_connectionLock);
            m_reclaimAnswer = RfbExtensionMessages::readReclaimResult(buffer);
        }
        m_linkWake.notify_all();
        break;
    }
    case rfbChatFrom:
        onChatFrom(buffer, length);
        break;
    case rfbTurnLimit:
        onTurnLimit(buffer, length);
        break;
    default:
        break;
    }
}

void GameManager::onClientIdentity(char* buffer, int length)
{
    ServerConnection* server = getConnection();
    // The length counts the identity alone, while the buffer starts with the header, which is why
    // the parse below skips sz_rfbClientIdentityHeader bytes.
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
        // Copied out so that m_myInfoLock is free again before the printing starts.
        clientId = myInfo->clientId;
    }
    std::lock_guard<std::mutex> lock(debugLogMutex);
    std::printf("ClientID:%dSocket:%d", clientId, server != nullptr ? server->getSocket() : -1);
    std::fflush(stdout);
}

// A state that does not parse stops here. One without the player's hand is printed and still goes
// to the layers, but does not mark the player as seated, so a later loss costs them no seat.
void GameManager::onGameState(char* buffer, int length)
{
    if (gameState.parseFromBuff(buffer, length) < 0) {
        return;
    }
    if (gameState.getHandByID(getMyClientId()) == nullptr) {
        gameState.debugPrint();
    } else {
        std::lock_guard<std::mutex> lock(m_connectionLock);
        m_seated = true;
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

void GameManager::onChatFrom(char* buffer, int length)
{
    RfbChatFrom from;
    if (!RfbExtensionMessages::readChatFrom(buffer, length, from) || statusLayer == nullptr) {
        return;
    }
    RfbChatMsgClass line;
    line.word1 = from.word1;
    line.word2 = from.word2;
    line.text = from.text;
    // A line from the operator goes on without a name. A line whose sender id equals the player's
    // own is marked as theirs: with own id 7, sender 7 is the return of a sent line and sender 9
    // is someone else's.
    statusLayer->chatFromServer(line,
                                from.senderId == rfbChatFromOperator ? std::optional<std::string>()
                                                                     : std::optional<std::string>(from.senderName),
                                from.senderId == getMyClientId());
}

void GameManager::onTurnLimit(char* buffer, int length)
{
    std::vector<RfbTurnLimitEntry> entries;
    if (RfbExtensionMessages::readTurnLimit(buffer, length, entries) && scoreBoardLayer != nullptr) {
        scoreBoardLayer->turnLimitFromServer(entries);
    }
}

// False when there is no connection or the send reports failure. The shared pointer keeps the
// connection alive during the call, even if the connect thread replaces it meanwhile.
bool GameManager::SendCutAtPlaceToServer(int place)
{
    std::shared_ptr<ServerConnection> server = currentConnection();
    return server && server->sendCutAtPlace(place);
}

void GameManager::SendMoveCardToServer(int cardId, int fromHandId, int toHandId, bool faceUpForAll,
                                       bool faceUpForOwner)
{
    // Without a connection the move is dropped, and the caller is not told.
    if (std::shared_ptr<ServerConnection> server = currentConnection()) {
        server->sendMoveCardMsg(cardId, fromHandId, toHandId, faceUpForAll, faceUpForOwner);
    }
}

void GameManager::SendOKToServer()
{
    if (std::shared_ptr<ServerConnection> server = currentConnection()) {
        server->sendOkMsg();
    }
}

void GameManager::sendChatMsg(const RfbChatMsgClass& line)
{
    if (std::shared_ptr<ServerConnection> server = currentConnection()) {
        // The line is shown as the player's own only if there was a connection to hand it to, so a
        // line typed before the first connection exists does not appear as sent.
        server->sendChatMsg(line);
        if (statusLayer != nullptr) {
            statusLayer->chatSentByMe(line.text);
        }
    }
}

// Final for this manager: with m_closed set, the waits end and replaceConnection makes nothing
// new. The connection is closed after the lock is released, since its handlers may be waiting for
// that lock. The destructor calls this again, so it must bear being run twice.
void GameManager::closeServerConnection()
{
    std::shared_ptr<ServerConnection> server;
    {
        std::lock_guard<std::mutex> lock(m_connectionLock);
        m_closed = true;
        server = connection;
    }
    m_linkWake.notify_all();
    if (server) {
        server->closeConnection();
    }
}

void GameManager::pausePings()
{
    std::shared_ptr<ServerConnection> server;
    {
        std::lock_guard<std::mutex> lock(m_connectionLock);
        // Holds back new connection tries; a connection that is up stays up, with its pings
        // paused.
        m_background = true;
        server = connection;
    }
    if (server) {
        server->pausePingThread();
    }
}

void GameManager::resumePings()
{
    std::shared_ptr<ServerConnection> server;
    {
        std::lock_guard<std::mutex> lock(m_connectionLock);
        m_background = false;
        // Two flags, because pause() waits twice: this one cuts the timed delay short, and
        // clearing m_background ends the wait that follows it.
        m_foregroundWake = true;
        // A connection lost in the background is tried again at once, not after the longest pause.
        m_backoff.reset();
        server = connection;
    }
    m_linkWake.notify_all();
    if (server) {
        server->resumePingThread();
    }
}

// Stays true through failed tries, from the moment the loop takes up a loss until a try succeeds.
bool GameManager::isReconnecting()
{
    std::lock_guard<std::mutex> lock(m_connectionLock);
    return m_reconnecting;
}

// The pointer keeps nothing alive. onClientIdentity can use it because it runs on the connection's
// own thread, which ends before the connection is replaced; code on other threads takes
// currentConnection() instead.
ServerConnection* GameManager::getConnection()
{
    std::lock_guard<std::mutex> lock(m_connectionLock);
    return connection.get();
}

std::shared_ptr<ServerConnection> GameManager::currentConnection()
{
    std::lock_guard<std::mutex> lock(m_connectionLock);
    return connection;
}

// Returns a copy, because onClientIdentity rewrites the original on the connection's thread.
RfbClientInfo GameManager::getMyInfo()
{
    std::lock_guard<std::mutex> lock(m_myInfoLock);
    return *myInfo;
}

// Gives the placeholder id until the server's first identity answer has been read.
int GameManager::getMyClientId()
{
    std::lock_guard<std::mutex> lock(m_myInfoLock);
    return myInfo->clientId;
}
