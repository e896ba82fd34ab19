// The lobby's tables for a friend by code, and another game at the same table once one ends.
#include "server/Lobby.h"

#include "model/BotDetails.h"
#include "util/Clock.h"
#include "util/ServerLog.h"

#include <algorithm>

namespace {

// Both people of a game that ended have this long to ask for another.
constexpr time_t kRematchSeconds = 30;

// Turns the standing of a code that led to no table into the answer for the client that typed it.
// Open has no case of its own: joinByCode has already turned an Open code without a usable room
// into Expired before it asks here.
RfbJoinByCodeResult resultOf(FriendCodes::Standing standing)
{
    switch (standing) {
    case FriendCodes::Standing::Expired:
        return RfbJoinByCodeResult::Expired;
    case FriendCodes::Standing::Used:
        return RfbJoinByCodeResult::Used;
    default:
        return RfbJoinByCodeResult::Wrong;
    }
}

// The seat with the highest score, which passed 120; 0 for none.
int winnerOf(GameRoom& r)
{
    // The caller asks only once the stage is STAGE_GAME_OVER; no score limit is tested here.
    // Starting from -1 lets a score of 0 count, and on equal scores the earlier hand stays. With
    // 121 and 97 the id of the hand with 121 comes back, the key under which followMatch counts
    // the win.
    int winner = 0;
    int best = -1;
    for (const RFBHandClass& hand : r.getCurrentGameState()->hands) {
        if (hand.isPlayer && hand.score > best) {
            best = hand.score;
            winner = hand.id;
        }
    }
    return winner;
}

// The one test of whether a table still wants its friend, shared by friendTable, openFriendTable
// and joinByCode so that they agree on it.
bool waitsForFriend(const GameRoom& r)
{
    return r.m_match.waitsForFriend(r.m_players.size(), !r.m_bots.empty());
}

} // namespace

// Only Open answers carry a code and a time; the other states go out with the defaults, an empty
// code and 0 seconds.
void Lobby::answerCode(int clientId, RfbFriendCodeState state, const std::string& code, int secondsLeft)
{
    RfbFriendCodeMsg answer;
    answer.state = state;
    answer.code = code;
    answer.secondsLeft = secondsLeft;
    m_sender.send(clientId, answer);
}

void Lobby::endCode(GameRoom* r, FriendCodes::Standing why)
{
    // Without an open code nothing happens, so callers need not check first. The peers and the
    // code list are both told by the code itself, which is why the room's copy is cleared last.
    // The 0 seconds tell the peers that the room no longer has it.
    if (r->m_match.codeOpen()) {
        if (m_peers != nullptr) {
            m_peers->codeChanged(r->m_match.code, r->m_roomId, 0);
        }
        m_friendCodes.end(r->m_match.code, why, Clock::now());
        r->m_match.code.clear();
    }
}

void Lobby::friendTable(int clientId, LobbyClient& client, const RfbFriendTableMsg& message)
{
    if (!client.identified) {
        answerCode(clientId, RfbFriendCodeState::Closed);
        return;
    }
    GameRoom* r = roomOf(clientId);
    // Cancel and PlayComputer act only for the creator of a table still waiting. Open does not use
    // this, as openFriendTable makes the same test itself.
    const bool ownTable = r != nullptr && r->m_match.creatorId == clientId && waitsForFriend(*r);
    switch (message.action) {
    case RfbFriendTableAction::Open:
        openFriendTable(clientId, client);
        return;
    case RfbFriendTableAction::Cancel:
        if (ownTable) {
            // The code ends while the room still exists. Leaving without a held seat can remove
            // the room, so `r` must not be used after leaveRoom.
            endCode(r, FriendCodes::Standing::Expired);
            leaveRoom(clientId, client, false);
        }
        answerCode(clientId, RfbFriendCodeState::Closed);
        return;
    case RfbFriendTableAction::PlayComputer:
        if (!ownTable) {
            answerCode(clientId, RfbFriendCodeState::Closed);
            return;
        }
        // The creator keeps the room, which becomes a game against the computer. The code ends
        // first, so no friend can come in by it, and the computer player is seated before the game
        // starts.
        endCode(r, FriendCodes::Standing::Expired);
        r->m_match.forFriend = false;
        r->m_isSinglePlayerGame = true;
        answerCode(clientId, RfbFriendCodeState::Closed);
        r->addBot(BotDetails::getIns()->getRandomBotId(), "");
        r->startGame();
        broadCastGameStateInRoom(r);
        broadCastClientListInRoom(r);
        // With a computer player seated the room no longer counts as one where a person waits, so
        // the index must be brought up to date.
        roomChanged(r);
        return;
    }
}

void Lobby::openFriendTable(int clientId, LobbyClient& client)
{
    // Three cases: at one's own waiting table with a working code, that code is repeated; at the
    // same table with an ended code, only a new code is issued; from anywhere else the client
    // leaves its room and gets a new table first.
    GameRoom* r = roomOf(clientId);
    const time_t now = Clock::now();
    if (r != nullptr && r->m_match.creatorId == clientId && waitsForFriend(*r)) {
        // Asked again at one's own table: the code that works, or a new one for a code that ended.
        if (r->m_match.codeOpen()) {
            // A code past its end stays open until the next room check ends it, so the difference
            // can be negative: an end at 1000 asked about at 1001 is sent as 0, not -1.
            answerCode(clientId, RfbFriendCodeState::Open, r->m_match.code,
                       static_cast<int>(std::max<time_t>(r->m_match.codeEnds - now, 0)));
            return;
        }
    } else {
        if (client.roomId != 0) {
            leaveRoom(clientId, client, false);
        }
        r = newRoom(false);
        r->m_match.forFriend = true;
        r->m_match.creatorId = clientId;
        r->addPlayer(clientId);
        r->knowPerson(clientId, client.info.name, client.info.profilePicId);
        client.roomId = r->m_roomId;
        roomChanged(r);
        giveSeatToken(clientId, r->m_roomId);
        broadCastGameStateInRoom(r);
        broadCastClientListInRoom(r);
    }
    const int seconds = m_settings.friendCodeSeconds;
    const std::optional<std::string> code = m_friendCodes.issue(r->m_roomId, now, seconds);
    // The table stays and its creator remains seated; asking to open again tries for another code
    // at the same table.
    if (!code) {
        ServerLog::log(LOGLEVEL_ERROR, "No friend code for room " + std::to_string(r->m_roomId) +
                                           ": the system gave no random bytes");
        answerCode(clientId, RfbFriendCodeState::Expired);
        return;
    }
    // The room keeps its own copy: joinByCode compares a typed code with it, and followMatch ends
    // it once codeEnds is reached.
    r->m_match.code = *code;
    r->m_match.codeEnds = now + seconds;
    if (m_peers != nullptr) {
        m_peers->codeChanged(*code, r->m_roomId, seconds);
    }
    // The code is the table's key while it works: no log line names it.
    ServerLog::log(LOGLEVEL_INFO, "Room " + std::to_string(r->m_roomId) + " waits for a friend of client " +
                                      std::to_string(clientId) + " for " + std::to_string(seconds) + " s");
    answerCode(clientId, RfbFriendCodeState::Open, *code, seconds);
}

void Lobby::joinByCode(int clientId, LobbyClient& client, const RfbJoinByCodeMsg& message)
{
    RfbJoinByCodeResultMsg answer;
    const time_t now = Clock::now();
    if (!client.identified || client.roomId != 0) {
        answer.result = RfbJoinByCodeResult::NotFromHere;
        m_sender.send(clientId, answer);
        return;
    }
    // While the wait lasts the code is not looked up at all, so the answer tells nothing about it.
    if (const int wait = client.guesses.waitLeft(now); wait > 0) {
        answer.result = RfbJoinByCodeResult::TooManyTries;
        answer.waitSeconds = wait;
        m_sender.send(clientId, answer);
        return;
    }
    const std::string code = FriendCodes::normalized(message.code);
    // A malformed code is Wrong without a lookup. It never goes to the peers, but it still counts
    // as a miss below.
    FriendCodes::Found found = FriendCodes::wellFormed(code) ? m_friendCodes.find(code, now)
                                                             : FriendCodes::Found{FriendCodes::Standing::Wrong, 0};
    GameRoom* r = found.standing == FriendCodes::Standing::Open ? room(found.roomId) : nullptr;
    // The code list can lag behind the rooms. The entry counts only if the room exists, still
    // waits and carries this very code; otherwise it is ended here and answered as Expired.
    if (found.standing == FriendCodes::Standing::Open && (r == nullptr || !waitsForFriend(*r) || r->m_match.code != code)) {
        // Its table is gone: its creator left.
        m_friendCodes.end(code, FriendCodes::Standing::Expired, now);
        found.standing = FriendCodes::Standing::Expired;
        r = nullptr;
    }
    // Only a code unknown here is worth asking the peers about; Expired and Used are answers
    // already. The client must be able to follow a redirect, and one already waiting for the peers
    // is not looked up again but gets its answer below. codeElsewhere stands last because calling
    // it starts the search.
    if (r == nullptr && found.standing == FriendCodes::Standing::Wrong && FriendCodes::wellFormed(code) &&
        m_peers != nullptr && client.extension && client.onTcp && !client.awaitingPeers &&
        m_peers->codeElsewhere(clientId, code)) {
        // Perhaps the code of a table on another server of the cluster.
        client.awaitingPeers = true;
        return;
    }
    client.awaitingPeers = false;
    if (r == nullptr) {
        answer.result = resultOf(found.standing);
        // Expired and used codes count as misses too, not just wrong ones.
        if (client.guesses.miss(now)) {
            client.log.log(LOGLEVEL_INFO, "Client " + std::to_string(clientId) + " gave " +
                                              std::to_string(CodeGuesses::kMisses) + " friend codes that led nowhere in " +
                                              std::to_string(CodeGuesses::kWindowSeconds) + " s: no more tries for " +
                                              std::to_string(client.guesses.waitLeft(now)) + " s",
                           now);
        }
        m_sender.send(clientId, answer);
        return;
    }
    // Ended as Used before the second person sits down, so a later try with the same code is told
    // so.
    endCode(r, FriendCodes::Standing::Used);
    const int creator = r->m_match.creatorId;
    r->addPlayer(clientId);
    // The name is settled before knowPerson, which is given the name from the client's record.
    takeNameUnlikeOthers(clientId, client, *r);
    r->knowPerson(clientId, client.info.name, client.info.profilePicId);
    client.roomId = r->m_roomId;
    r->startGame();
    roomChanged(r);
    ServerLog::log(LOGLEVEL_INFO, "Client " + std::to_string(clientId) + " joined the friend's table in room " +
                                      std::to_string(r->m_roomId));
    answer.result = RfbJoinByCodeResult::Joined;
    m_sender.send(clientId, answer);
    answerCode(creator, RfbFriendCodeState::Joined);
    giveSeatToken(clientId, r->m_roomId);
    broadCastGameStateInRoom(r);
    broadCastClientListInRoom(r);
}

void Lobby::rematch(int clientId, LobbyClient& client, const RfbRematchMsg& message)
{
    GameRoom* r = client.identified ? roomOf(clientId) : nullptr;
    // Spectators and people waiting for a seat have no say in another game.
    if (r == nullptr || std::find(r->m_players.begin(), r->m_players.end(), clientId) == r->m_players.end()) {
        return;
    }
    const GameStateStage stage = r->getCurrentGameState()->getGameStage();
    if (!r->m_match.asking) {
        // Against the computer another game starts at once.
        if (!r->m_bots.empty() && message.again && (stage == STAGE_GAME_OVER_PENDING || stage == STAGE_GAME_OVER)) {
            r->startGame();
            broadCastGameStateInRoom(r);
        }
        return;
    }
    // A no, or a question left with one person (the other left since), closes the table.
    if (!message.again || r->m_players.size() < 2) {
        closeTable(r);
        return;
    }
    r->m_match.asked.insert(clientId);
    // With two players the first yes makes 1 of 2 and only updates what both see; the second makes
    // 2 of 2 and starts the game.
    if (r->m_match.asked.size() >= r->m_players.size()) {
        startRematch(r);
    } else {
        sendMatchState(r, RfbMatchStage::Asking);
    }
}

void Lobby::startRematch(GameRoom* r)
{
    // The one who did not deal first last time deals first now; no cut decides it.
    const int lastFirst = r->m_match.firstDealer;
    const std::vector<int>& players = r->m_players;
    // Needs two players, which rematch has checked. With players 7 and 9, a last first dealer of 7
    // gives 9, and 9 gives 7.
    const int dealer = players[0] == lastFirst ? players[1] : players[0];
    r->startGame();
    CribbageGameState& game = *static_cast<CribbageGameState*>(r->getCurrentGameState());
    // startGame comes first; the cards are then gathered, the dealer set and the stage moved
    // straight to the deal. The cast is unchecked, so the room's game must be a CribbageGameState.
    game.collectAllToDeckAndFlush();
    game.setCribberId_(dealer);
    game.setGameStage(STAGE_DEAL);
    r->m_match.firstDealer = dealer;
    ServerLog::log(LOGLEVEL_INFO, "Room " + std::to_string(r->m_roomId) + " plays another game");
    sendMatchState(r, RfbMatchStage::Playing);
    broadCastGameStateInRoom(r);
}

void Lobby::sendMatchState(GameRoom* r, RfbMatchStage stage)
{
    RfbMatchStateMsg state;
    state.stage = stage;
    state.secondsLeft = stage == RfbMatchStage::Asking
                            ? static_cast<int>(std::max<time_t>(r->m_match.askEnds - Clock::now(), 0))
                            : 0;
    // Bounded by both sizes: with one player left the other seat keeps its default values.
    for (std::size_t i = 0; i < state.seats.size() && i < r->m_players.size(); ++i) {
        const int id = r->m_players[i];
        state.seats[i] = {id, r->m_match.wins[id], r->m_match.asked.count(id) != 0};
    }
    for (int id : r->m_players) {
        const LobbyClient* c = client(id);
        if (c != nullptr && c->extension) {
            m_sender.send(id, state);
        }
    }
}

bool Lobby::followMatch(GameRoom* r)
{
    RoomMatch& match = r->m_match;
    const time_t now = Clock::now();
    if (match.codeOpen() && now >= match.codeEnds) {
        endCode(r, FriendCodes::Standing::Expired);
        answerCode(match.creatorId, RfbFriendCodeState::Expired);
    }
    RFBGameStateClass& game = *r->getCurrentGameState();
    const GameStateStage stage = game.getGameStage();
    // 0 means not yet known. The first room check that finds the game between the deal and its end
    // records the dealer; later deals leave it alone. The comparison relies on the order of the
    // stages.
    if (match.firstDealer == 0 && stage >= STAGE_DEAL && stage < STAGE_GAME_OVER_PENDING) {
        match.firstDealer = game.getCribberId_();
    }
    // The stage can stay at game over for many room checks; `ended` makes the win count once.
    if (stage == STAGE_GAME_OVER && !match.ended) {
        match.ended = true;
        if (const int winner = winnerOf(*r); winner != 0) {
            ++match.wins[winner];
        }
        // Between two people on the extension each is asked about another game; any other
        // table starts one after the OKs, as it always did.
        const bool people = r->m_players.size() == 2 && r->m_bots.empty() && r->m_heldSeats.empty() &&
                            std::all_of(r->m_players.begin(), r->m_players.end(), [this](int id) {
                                const LobbyClient* c = client(id);
                                return c != nullptr && c->extension;
                            });
        if (people) {
            match.asking = true;
            match.askEnds = now + kRematchSeconds;
            // Cleared before the question goes out, so that it shows nobody as having agreed yet.
            match.asked.clear();
            sendMatchState(r, RfbMatchStage::Asking);
        }
    }
    // A game seen to end at 1000 is asked about until 1030; the check at or after that closes the
    // table, even if one person said yes. After false the caller must not touch the room.
    if (match.asking && (r->m_players.size() < 2 || now >= match.askEnds)) {
        closeTable(r);
        return false;
    }
    return true;
}

void Lobby::closeTable(GameRoom* r)
{
    // Sent first, because sendMatchState finds its recipients in the player list cleared below.
    sendMatchState(r, RfbMatchStage::Ended);
    ServerLog::log(LOGLEVEL_INFO, "Room " + std::to_string(r->m_roomId) + " closed: no other game");
    for (const std::vector<int>* members : {&r->m_players, &r->m_spectators, &r->m_waitingPlayers}) {
        for (int id : *members) {
            if (LobbyClient* c = client(id)) {
                // A client left with the old room id would be refused by joinByCode, which takes
                // only clients that sit nowhere.
                c->roomId = 0;
            }
        }
    }
    r->m_players.clear();
    r->m_spectators.clear();
    r->m_waitingPlayers.clear();
    // A held seat would keep the empty room from being removed, so the holds go as well, and with
    // them the tokens that could claim them.
    r->m_heldSeats.clear();
    m_seatTokens.forgetRoom(r->m_roomId);
    // Last, since this removes the empty room and `r` with it.
    roomChanged(r);
}
