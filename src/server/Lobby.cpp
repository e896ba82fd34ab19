#include "server/Lobby.h"

#include "model/BotDetails.h"
#include "model/HandIds.h"
#include "server/LogLines.h"
#include "server/PlayerNames.h"
#include "server/ServerMetrics.h"
#include "util/Clock.h"
#include "util/PlayerText.h"
#include "util/Random.h"
#include "util/ServerLog.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

void debug(const char* line)
{
    ServerLog::log(LOGLEVEL_DEBUG, line);
}

// The longest chat text every client takes (its zero ends the payload). A cleaned line can be
// longer than the one sent, each broken byte standing for three, so it is cut here, between
// characters, rather than dropped by its readers.
constexpr std::size_t kLongestChatText = rfbMaxChatPayload - 1;

} // namespace

Lobby::Lobby(LobbySettings settings, ServerMetrics& metrics)
    : m_settings(settings), m_metrics(metrics), m_lastRoomCheckTime(Clock::now()), m_sender(m_clients, m_settings, m_sends)
{
}

void Lobby::admit(int clientId, bool extension, bool onTcp)
{
    LobbyClient& client = m_clients[clientId];
    client = LobbyClient{};
    client.info = RfbClientInfo(clientId);
    client.extension = extension;
    client.onTcp = onTcp;
}

LobbyClient* Lobby::client(int clientId)
{
    auto found = m_clients.find(clientId);
    return found == m_clients.end() ? nullptr : &found->second;
}

GameRoom* Lobby::room(int roomId)
{
    auto found = m_roomIndex.find(roomId);
    return found == m_roomIndex.end() ? nullptr : found->second;
}

GameRoom* Lobby::roomOf(int clientId)
{
    LobbyClient* c = client(clientId);
    return c == nullptr || c->roomId == 0 ? nullptr : room(c->roomId);
}

void Lobby::seatSpectator(int roomId, int clientId)
{
    GameRoom* r = room(roomId);
    LobbyClient* c = client(clientId);
    if (r != nullptr && c != nullptr && c->roomId == 0) {
        r->addSpectator(clientId);
        c->roomId = roomId;
        roomChanged(r);
    }
}

void Lobby::leave(int clientId)
{
    auto found = m_clients.find(clientId);
    if (found == m_clients.end()) {
        return;
    }
    ServerLog::log(LOGLEVEL_INFO, LogLines::kClosingClient);
    // Only a client on the extension can ask for a held seat back; a seat held for any other
    // would only keep the table waiting for nobody.
    leaveRoom(clientId, found->second, found->second.extension);
    found->second.log.flush("client " + std::to_string(clientId));
    m_clients.erase(found);
    ServerLog::log(LOGLEVEL_INFO, LogLines::kSocketsRemaining);
}

void Lobby::handle(int clientId, const RfbMessage& message)
{
    LobbyClient* c = client(clientId);
    if (c == nullptr) {
        return;
    }
    // An identity counts once it is a rename at a table.
    const bool answeredToRoom = (std::holds_alternative<RfbClientIdentityMsg>(message) && c->roomId != 0) ||
                                std::holds_alternative<RfbCardMovedMsg>(message) ||
                                std::holds_alternative<RfbOkMsg>(message) ||
                                std::holds_alternative<RfbReclaimSeatMsg>(message) ||
                                std::holds_alternative<RfbCutAtPlaceMsg>(message) ||
                                std::holds_alternative<RfbFriendTableMsg>(message) ||
                                std::holds_alternative<RfbRematchMsg>(message);
    if (answeredToRoom && !withinAnswerLimit(clientId, *c)) {
        return;
    }
    if (const auto* identity = std::get_if<RfbClientIdentityMsg>(&message)) {
        debug(LogLines::kIdentityEnd);
        identify(clientId, *c, *identity);
        debug(LogLines::kIdentityEnd);
    } else if (const auto* move = std::get_if<RfbCardMovedMsg>(&message)) {
        debug(LogLines::kCardMoved);
        moveCard(clientId, *c, *move);
        debug(LogLines::kCardMovedEnd);
    } else if (std::holds_alternative<RfbOkMsg>(message)) {
        debug(LogLines::kOk);
        confirm(clientId, *c);
        debug(LogLines::kOkEnd);
    } else if (std::holds_alternative<RfbRequestRoomListMsg>(message)) {
        debug(LogLines::kRoomList);
        sendRoomList(clientId);
        debug(LogLines::kRoomListEnd);
    } else if (const auto* joinRequest = std::get_if<RfbRequestJoinRoomMsg>(&message)) {
        debug(LogLines::kJoin);
        seatClient(clientId, *c, *joinRequest);
        debug(LogLines::kJoinEnd);
    } else if (const auto* line = std::get_if<RfbChatMsg>(&message)) {
        debug(LogLines::kChat);
        chatLine(clientId, *c, *line);
        debug(LogLines::kChatEnd);
    } else if (const auto* reclaim = std::get_if<RfbReclaimSeatMsg>(&message)) {
        reclaimSeat(clientId, *c, *reclaim);
    } else if (const auto* cut = std::get_if<RfbCutAtPlaceMsg>(&message)) {
        cutAtPlace(clientId, *c, *cut);
    } else if (const auto* ticket = std::get_if<RfbPresentTicketMsg>(&message)) {
        presentTicket(clientId, *c, *ticket);
    } else if (const auto* table = std::get_if<RfbFriendTableMsg>(&message)) {
        friendTable(clientId, *c, *table);
    } else if (const auto* code = std::get_if<RfbJoinByCodeMsg>(&message)) {
        joinByCode(clientId, *c, *code);
    } else if (const auto* again = std::get_if<RfbRematchMsg>(&message)) {
        rematch(clientId, *c, *again);
    } else if (std::holds_alternative<RfbKeyChallengeMsg>(message)) {
        keyChallenge(clientId, *c);
    } else if (const auto* proof = std::get_if<RfbKeyProofMsg>(&message)) {
        keyProof(clientId, *c, *proof);
    } else if (std::holds_alternative<RfbLeaderboardRequestMsg>(message)) {
        leaderboard(clientId, *c);
    }
}

bool Lobby::withinAnswerLimit(int clientId, LobbyClient& client)
{
    const time_t now = Clock::now();
    if (now - client.answerWindowStart >= kRoomAnswerWindowSeconds) {
        client.answerWindowStart = now;
        client.answersInWindow = 0;
    }
    if (++client.answersInWindow <= kRoomAnswersPerWindow) {
        return true;
    }
    ServerLog::log(LOGLEVEL_ERROR, "Client " + std::to_string(clientId) + " sent more than " +
                                       std::to_string(kRoomAnswersPerWindow) + " moves, OKs or reclaims in " +
                                       std::to_string(kRoomAnswerWindowSeconds) + " s: closing it");
    closeClient(clientId);
    return false;
}

void Lobby::closeClient(int clientId)
{
    m_sends.push_back({clientId, nullptr, OutputQueue::Kind::Essential});
}

void Lobby::identify(int clientId, LobbyClient& client, const RfbClientIdentityMsg& message)
{
    // A name is fixed while its person sits at a table: the others know them by it.
    const std::string name = client.roomId != 0 ? std::string(client.info.name)
                                                : PlayerNames::clean(std::string_view(message.client.name, strnlen(message.client.name, sizeof message.client.name)));
    client.info = message.client;
    std::snprintf(client.info.name, sizeof client.info.name, "%s", name.c_str());
    debug(LogLines::kBeforeAssign);
    if (client.identified) {
        client.log.log(LOGLEVEL_ERROR, LogLines::kSecondIdentity, Clock::now());
    }
    client.identified = true;
    client.info.clientId = clientId;
    client.info.socket = clientId;
    knowPlayer(client);
    debug(LogLines::kAfterAssign);
    RfbClientIdentityMsg reply;
    reply.client = client.info;
    debug(LogLines::kBeforeIdentityHeader);
    debug(LogLines::kAfterIdentityHeader);
    debug(LogLines::kBeforeIdentityRecord);
    m_sender.send(clientId, std::move(reply));
    debug(LogLines::kAfterIdentityRecord);
}

void Lobby::seatClient(int clientId, LobbyClient& client, const RfbRequestJoinRoomMsg& message)
{
    if (!client.identified) {
        debug(LogLines::kJoinUnknown);
        return;
    }
    if (message.mode == rfbJoinModeNoSeat) {
        return;
    }
    debug(LogLines::kJoiningAs);
    client.awaitingPeers = false;
    // A person who can follow a redirect and finds nobody waiting here may be met elsewhere.
    if (m_peers != nullptr && client.extension && client.onTcp && client.roomId == 0 && message.mode == rfbJoinModeOpponent &&
        message.roomId == 0 && m_waitingRooms.empty() && m_peers->lookElsewhere(clientId)) {
        client.awaitingPeers = true;
        return;
    }
    seatNow(clientId, client, message.mode, message.roomId);
}

void Lobby::seatHere(int clientId)
{
    LobbyClient* c = client(clientId);
    if (c != nullptr && c->awaitingPeers) {
        c->awaitingPeers = false;
        seatNow(clientId, *c, rfbJoinModeOpponent, 0);
    }
}

bool Lobby::sendElsewhere(int clientId, const RfbGoToServerMsg& message)
{
    LobbyClient* c = client(clientId);
    if (c == nullptr || !c->awaitingPeers) {
        return false;
    }
    c->awaitingPeers = false;
    m_sender.send(clientId, message);
    return true;
}

void Lobby::reclaimAgain(int clientId, const RfbSeatToken& token)
{
    LobbyClient* c = client(clientId);
    if (c != nullptr && c->awaitingPeers) {
        // Still flagged, so the peers are not asked a second time.
        reclaimSeat(clientId, *c, RfbReclaimSeatMsg{token});
    }
}

void Lobby::joinByCodeHere(int clientId, const std::string& code)
{
    LobbyClient* c = client(clientId);
    if (c != nullptr && c->awaitingPeers) {
        // Still flagged, so the peers are not asked a second time.
        RfbJoinByCodeMsg message;
        message.code = code;
        joinByCode(clientId, *c, message);
    }
}

void Lobby::reclaimAnswered(int clientId, RfbReclaimResult result)
{
    LobbyClient* c = client(clientId);
    if (c != nullptr && c->awaitingPeers) {
        c->awaitingPeers = false;
        answerReclaim(clientId, result);
    }
}

void Lobby::presentTicket(int clientId, LobbyClient& client, const RfbPresentTicketMsg& message)
{
    // The ticket is a secret: no log line names it.
    if (!client.identified || client.roomId != 0 || client.awaitingPeers) {
        m_sender.send(clientId, RfbTicketResultMsg{RfbTicketResult::NotFromHere});
        return;
    }
    if (m_peers == nullptr) {
        m_sender.send(clientId, RfbTicketResultMsg{RfbTicketResult::Refused});
        return;
    }
    client.awaitingPeers = true;
    m_peers->checkTicket(clientId, message.ticket);
}

void Lobby::ticketChecked(int clientId, RfbTicketResult result, int roomId)
{
    LobbyClient* c = client(clientId);
    if (c == nullptr || !c->awaitingPeers) {
        return;
    }
    c->awaitingPeers = false;
    m_sender.send(clientId, RfbTicketResultMsg{result});
    if (result == RfbTicketResult::Seated) {
        seatNow(clientId, *c, rfbJoinModeOpponent, roomId);
    }
}

void Lobby::seatNow(int clientId, LobbyClient& client, int mode, int roomId)
{
    // A client seated twice would stay a member of its first room for good; it leaves it first.
    if (client.roomId != 0) {
        leaveRoom(clientId, client, false);
    }
    GameRoom* r = getFreeRoomAndAddPlayer(roomId, mode == rfbJoinModeOpponent, clientId);
    takeNameUnlikeOthers(clientId, client, *r);
    r->knowPerson(clientId, client.info.name, client.info.profilePicId);
    client.roomId = r->m_roomId;
    giveSeatToken(clientId, r->m_roomId);
    m_sender.dealSoFar(r, clientId);
    broadCastGameStateInRoom(r);
    broadCastClientListInRoom(r);
}

void Lobby::takeNameUnlikeOthers(int clientId, LobbyClient& client, const GameRoom& r)
{
    std::vector<std::string> taken;
    for (const std::vector<int>* members : {&r.m_players, &r.m_spectators, &r.m_waitingPlayers}) {
        for (int id : *members) {
            if (const LobbyClient* other = id == clientId ? nullptr : this->client(id); other != nullptr) {
                taken.emplace_back(other->info.name);
            }
        }
    }
    for (const Bot& bot : r.m_bots) {
        taken.push_back(bot.name);
    }
    const std::string name = PlayerNames::unlike(client.info.name, taken);
    std::snprintf(client.info.name, sizeof client.info.name, "%s", name.c_str());
}

void Lobby::moveCard(int clientId, LobbyClient& client, RfbCardMovedMsg move)
{
    if (!client.identified) {
        debug(LogLines::kCardMovedUnknown);
        return;
    }
    GameRoom* r = roomOf(clientId);
    if (r == nullptr) {
        return;
    }
    RFBGameStateClass& game = *r->getCurrentGameState();
    const RFBHandClass* table = game.getHandByID(HAND_TABLE);
    if (game.getGameStage() == STAGE_CUT && move.fromHandId == HAND_TABLE) {
        // The cut is the server's: whatever card the client names (a blank, or one it should not
        // know), it gets a place in the spread deck drawn by chance, which a client of the base
        // protocol cannot tell from the card it tapped.
        if (table != nullptr && table->getNumCards() > 0) {
            cutAt(clientId, *r, Random::below(table->getNumCards()), move.toHandId);
        }
    } else {
        r->clientMovedCard(clientId, move.cardId, move.fromHandId, move.toHandId, move.faceUpForAll,
                           move.faceUpForOwner);
    }
    broadCastGameStateInRoom(r);
}

void Lobby::confirm(int clientId, LobbyClient& client)
{
    GameRoom* r = client.identified ? roomOf(clientId) : nullptr;
    if (r == nullptr) {
        return;
    }
    r->setOkForClient(clientId, true);
    r->afterPlayerOk();
    broadCastGameStateInRoom(r);
}

void Lobby::chatLine(int clientId, LobbyClient& client, const RfbChatMsg& message)
{
    GameRoom* r = client.identified ? roomOf(clientId) : nullptr;
    if (r == nullptr) {
        return;
    }
    const time_t now = Clock::now();
    if (now - client.chatWindowStart >= kChatWindowSeconds) {
        client.chatWindowStart = now;
        client.chatLinesInWindow = 0;
        client.chatDropLogged = false;
    }
    if (client.chatLinesInWindow >= kChatLinesPerWindow) {
        m_metrics.chatDropped(ChatDrop::SenderOverLimit);
        // Once a window: a flood must not flood the log instead.
        if (!client.chatDropLogged) {
            ServerLog::log(LOGLEVEL_INFO, LogLines::kChatOverLimit);
            client.chatDropLogged = true;
        }
        return;
    }
    ++client.chatLinesInWindow;
    broadCastChatInRoom(r, message.line.word1, message.line.word1, cleanPlayerText(message.line.text, kLongestChatText), clientId);
}

void Lobby::answerReclaim(int clientId, RfbReclaimResult result)
{
    RfbReclaimResultMsg answer;
    answer.result = result;
    m_sender.send(clientId, answer);
}

void Lobby::reclaimSeat(int clientId, LobbyClient& client, const RfbReclaimSeatMsg& message)
{
    // The token is a secret: no log line names it, whatever the outcome.
    if (!client.identified || client.roomId != 0) {
        ServerLog::log(LOGLEVEL_DEBUG, "Seat not given back to client " + std::to_string(clientId) +
                                           ": unidentified or seated already");
        answerReclaim(clientId, RfbReclaimResult::NotFromHere);
        return;
    }
    const std::optional<SeatTokens::Seat> seat = m_seatTokens.find(message.token);
    GameRoom* r = seat ? room(seat->roomId) : nullptr;
    const std::string who = "Seat not given back to client " + std::to_string(clientId);
    if (r == nullptr && !seat && m_peers != nullptr && client.extension && client.onTcp && !client.awaitingPeers &&
        m_peers->reclaimElsewhere(clientId, message.token)) {
        // Perhaps a seat of another server of the cluster, or of one that is gone.
        client.awaitingPeers = true;
        return;
    }
    client.awaitingPeers = false;
    if (r == nullptr) {
        client.log.log(LOGLEVEL_INFO, who + ": unknown or expired seat token", Clock::now());
        m_seatTokens.forget(message.token);
        answerReclaim(clientId, RfbReclaimResult::NotKept);
        return;
    }
    const std::vector<int>& players = r->m_players;
    if (!r->isSeatHeld(seat->clientId) && std::find(players.begin(), players.end(), seat->clientId) != players.end()) {
        // Its person is still connected as far as the server knows: the seat is theirs, and the
        // token stays good for when the server notices the old connection gone.
        client.log.log(LOGLEVEL_INFO, who + " in room " + std::to_string(r->m_roomId) + ": its connection is still live", Clock::now());
        answerReclaim(clientId, RfbReclaimResult::StillConnected);
        return;
    }
    // This connection may have the number of the other person, whose seat is held here too; that
    // seat is told apart from now on, before this one sits down under the number.
    if (const int renamed = seat->clientId == clientId ? 0 : r->renameHeldSeat(clientId); renamed != 0) {
        m_seatTokens.renameSeat(r->m_roomId, clientId, renamed);
    }
    if (!r->mayGiveBack(seat->clientId)) {
        // Dropping and taking a seat back tells the whole table each time: one who does it over
        // and over is closed, the seat stays held and the token stays good for later.
        ServerLog::log(LOGLEVEL_ERROR, who + " in room " + std::to_string(r->m_roomId) + ": given back " +
                                           std::to_string(GameRoom::kReturnsPerWindow) + " times in " +
                                           std::to_string(GameRoom::kReturnWindowSeconds) + " s: closing it");
        closeClient(clientId);
        return;
    }
    m_seatTokens.forget(message.token);
    if (!r->reclaimSeat(seat->clientId, clientId)) {
        client.log.log(LOGLEVEL_INFO, who + ": unknown or expired seat token", Clock::now());
        answerReclaim(clientId, RfbReclaimResult::NotKept);
        return;
    }
    client.roomId = r->m_roomId;
    takeNameUnlikeOthers(clientId, client, *r);
    roomChanged(r);
    answerReclaim(clientId, RfbReclaimResult::GivenBack);
    giveSeatToken(clientId, r->m_roomId);
    m_sender.dealSoFar(r, clientId);
    broadCastGameStateInRoom(r);
    broadCastClientListInRoom(r);
    r->setGSBroadCastPending(false);
    m_sender.notices(r);
}

void Lobby::cutAtPlace(int clientId, LobbyClient& client, const RfbCutAtPlaceMsg& message)
{
    GameRoom* r = client.identified ? roomOf(clientId) : nullptr;
    if (r == nullptr) {
        return;
    }
    RFBGameStateClass& game = *r->getCurrentGameState();
    const RFBHandClass* table = game.getHandByID(HAND_TABLE);
    // Anything but a place in the spread deck during the cut changes nothing; the room checks
    // the rest (whose cut it is, and that the sender has not cut already) as for any cut.
    if (game.getGameStage() == STAGE_CUT && table != nullptr && message.place >= 0 &&
        message.place < table->getNumCards()) {
        cutAt(clientId, *r, message.place, clientId);
    }
    broadCastGameStateInRoom(r);
}

void Lobby::cutAt(int clientId, GameRoom& r, int place, int toHandId)
{
    const RFBHandClass* table = r.getCurrentGameState()->getHandByID(HAND_TABLE);
    const int cardId = table->cards[static_cast<std::size_t>(place)].id;
    // A cut card decides the crib: it lies face up for everybody, whatever flags the move had.
    r.clientMovedCard(clientId, cardId, HAND_TABLE, toHandId, true, true);
}

void Lobby::giveSeatToken(int clientId, int roomId)
{
    LobbyClient* c = client(clientId);
    if (c == nullptr || !c->extension) {
        return;
    }
    const std::optional<RfbSeatToken> token = m_seatTokens.issue(roomId, clientId);
    if (!token) {
        ServerLog::log(LOGLEVEL_ERROR, "No seat token for client " + std::to_string(clientId) + " in room " +
                                           std::to_string(roomId) + ": the system gave no random bytes");
        return;
    }
    RfbSeatTokenMsg message;
    message.token = *token;
    m_sender.send(clientId, message);
}

void Lobby::forgetStaleTokens(GameRoom* r)
{
    m_seatTokens.forgetInRoomUnless(r->m_roomId, [r](int clientId) {
        const std::vector<int>& players = r->m_players;
        return r->isSeatHeld(clientId) || std::find(players.begin(), players.end(), clientId) != players.end();
    });
}

GameRoom* Lobby::getFreeRoomAndAddPlayer(int wantedRoomId, bool wantsOpponent, int clientId)
{
    const auto seatIn = [this, clientId](GameRoom* r) {
        r->addPlayer(clientId);
        if (r->isFull()) {
            r->startGame();
        }
        roomChanged(r);
        return r;
    };
    if (wantsOpponent) {
        GameRoom* wanted = wantedRoomId != 0 ? room(wantedRoomId) : nullptr;
        // A friend's table is found by its code alone.
        if (wanted != nullptr && !wanted->isFull() && !wanted->isSinglePlayerGame() && !wanted->m_match.forFriend) {
            return seatIn(wanted);
        }
        // The index holds exactly the two-player rooms with one client and no computer player.
        if (!m_waitingRooms.empty()) {
            debug(LogLines::kAddedToRoom);
            return seatIn(room(*m_waitingRooms.begin()));
        }
    }
    return seatIn(newRoom(!wantsOpponent));
}

GameRoom* Lobby::newRoom(bool singlePlayer)
{
    auto owned = std::make_unique<GameRoom>(0, singlePlayer, m_settings, m_metrics);
    GameRoom* r = owned.get();
    r->setThinker(m_thinker);
    if (m_dealSeeds) {
        r->m_deal.setSeedSource(m_dealSeeds);
    }
    r->setRoomId(m_nextRoomId++);
    m_rooms[r->m_roomId] = std::move(owned);
    m_roomIndex[r->m_roomId] = r;
    return r;
}

void Lobby::leaveRoom(int clientId, LobbyClient& client, bool holdForReturn)
{
    const int roomId = client.roomId;
    client.roomId = 0;
    GameRoom* r = room(roomId);
    if (r == nullptr) {
        return;
    }
    if (!(holdForReturn && client.identified && r->holdSeat(clientId, client.info.name))) {
        if (client.identified) {
            r->removePlayer(&client.info);
        }
        m_seatTokens.forgetSeat(roomId, clientId);
    }
    r->removeSpectator(clientId);
    r->removeWaitingPlayer(clientId);
    client.log.log(LOGLEVEL_INFO, "Client " + std::to_string(clientId) + " left room " + std::to_string(roomId), Clock::now());
    broadCastClientListInRoom(r);
    broadCastGameStateInRoom(r);
    m_sender.notices(r);
    roomChanged(r);
}

void Lobby::roomChanged(GameRoom* r)
{
    const int roomId = r->m_roomId;
    // A room nobody is in stays while a seat in it is held for its person's return.
    const bool wasWaiting = m_waitingRooms.count(roomId) != 0;
    if (r->getNumClients() == 0 && r->m_heldSeats.empty()) {
        if (r->m_snapshotStored && m_snapshots != nullptr) {
            m_snapshots->removeRoom(roomId);
        }
        m_seatTokens.forgetRoom(roomId);
        m_waitingRooms.erase(roomId);
        if (wasWaiting && m_peers != nullptr) {
            m_peers->waitingChanged(roomId, false);
        }
        m_roomIndex.erase(roomId);
        m_rooms.erase(roomId);
        return;
    }
    const bool waiting = !r->isSinglePlayerGame() && !r->m_match.forFriend && r->getNumClients() == 1 && r->m_bots.empty();
    if (waiting) {
        m_waitingRooms.insert(roomId);
    } else {
        m_waitingRooms.erase(roomId);
    }
    if (waiting != wasWaiting && m_peers != nullptr) {
        m_peers->waitingChanged(roomId, waiting);
    }
}

void Lobby::checkRooms()
{
    // Whole seconds: a round begins at most once a second.
    if (m_roomRound.done()) {
        const time_t now = Clock::now();
        if (now - m_lastRoomCheckTime < 1) {
            return;
        }
        std::vector<int> ids;
        ids.reserve(m_rooms.size());
        for (const auto& [roomId, r] : m_rooms) {
            ids.push_back(roomId);
        }
        m_lastRoomCheckTime = now;
        if (ids.empty()) {
            return;
        }
        // On a clock a test moves by hand there is no second to spread over.
        m_roomRound.begin(std::move(ids), SpreadRound::secondStart(), !Clock::isManual());
    }
    m_roomSlice.begin(std::chrono::steady_clock::now());
    for (std::size_t n = 0; m_roomRound.due(std::chrono::steady_clock::now()) &&
                            m_roomSlice.another(n, std::chrono::steady_clock::now());
         ++n) {
        if (GameRoom* r = room(m_roomRound.take())) {
            checkRoom(r);
        }
    }
    if (m_roomRound.done()) {
        m_metrics.roomRoundDone(Clock::now() != m_lastRoomCheckTime);
    }
}

bool Lobby::roomDueNow() const
{
    return m_roomRound.due(std::chrono::steady_clock::now());
}

std::optional<std::chrono::steady_clock::time_point> Lobby::nextRoomDue() const
{
    if (m_roomRound.done()) {
        return std::nullopt;
    }
    return m_roomRound.dueAt();
}

void Lobby::checkRoom(GameRoom* r)
{
    debug(LogLines::kBeforeShouldAddBot);
    if (r->shouldAddBot()) {
        r->addBot(BotDetails::getIns()->getRandomBotId(), "");
        if (r->isFull()) {
            r->startGame();
        }
        r->setGSBroadCastPending(true);
        r->setClListBroadcastPending(true);
    }
    debug(LogLines::kAfterShouldAddBot);
    if (r->getClListBroadcastPending()) {
        broadCastClientListInRoom(r);
    }
    debug(LogLines::kAfterClientListPending);
    if (r->getGSBroadCastPending()) {
        broadCastGameStateInRoom(r);
        r->setGSBroadCastPending(false);
    }
    debug(LogLines::kAfterStatePending);
    const bool changed = r->periodicCheck();
    // A hold that just ended leaves a token for a seat nobody can take back.
    forgetStaleTokens(r);
    if (changed) {
        broadCastGameStateInRoom(r);
    }
    if (!followMatch(r)) {
        return;
    }
    m_sender.notices(r);
    // A computer player sat down, or a waiting player was promoted.
    roomChanged(r);
    debug(LogLines::kAfterRoomCheck);
}

void Lobby::useThinker(ComputerThinker* thinker)
{
    m_thinker = thinker;
    for (const auto& [roomId, r] : m_rooms) {
        r->setThinker(thinker);
    }
}

void Lobby::useDealSeeds(CheckableDeal::SeedSource seeds)
{
    m_dealSeeds = std::move(seeds);
    for (const auto& [roomId, r] : m_rooms) {
        r->m_deal.setSeedSource(m_dealSeeds);
    }
}

void Lobby::playDecision(const ComputerDecision& decision)
{
    GameRoom* r = room(decision.roomId);
    if (r != nullptr && r->applyDecision(decision)) {
        broadCastGameStateInRoom(r);
    }
}

void Lobby::broadCastGameStateInRoom(GameRoom* r)
{
    observeForRecords(*r);
    m_sender.gameState(r);
    snapshotLater(r);
}

void Lobby::broadCastClientListInRoom(GameRoom* r)
{
    m_sender.clientList(r);
    snapshotLater(r);
}

void Lobby::broadCastChatInRoom(GameRoom* r, int word1, int word2, const std::string& text, int senderId)
{
    m_sender.chat(r, word1, word2, text, senderId);
}

int Lobby::broadcastChatInAllRooms(const std::string& text)
{
    // The operator's line reaches players too, so it is made as clean as theirs.
    const std::string clean = cleanPlayerText(text, kLongestChatText);
    for (const auto& [roomId, r] : m_rooms) {
        broadCastChatInRoom(r.get(), 0, 0, clean);
    }
    return static_cast<int>(m_rooms.size());
}

std::vector<LobbySend> Lobby::takeSends()
{
    takeSnapshots();
    return std::exchange(m_sends, {});
}
