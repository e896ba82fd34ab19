// The lobby's side of held seats: the tokens it gives the people at a table with the extension, and
// a returning person's reclaim of the seat a token names.
#include "server/Lobby.h"

#include "util/Clock.h"
#include "util/ServerLog.h"

#include <algorithm>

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
    broadCastGameStateInRoom(r);
    broadCastClientListInRoom(r);
    r->setGSBroadCastPending(false);
    m_sender.notices(r);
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
