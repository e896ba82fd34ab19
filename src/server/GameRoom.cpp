/*
 * Runs one two-seat cribbage table: who sits, watches or waits, which moves count, and how the
 * game goes from stage to stage. People are ids in m_players and computers are records in m_bots,
 * while cards and turn live in m_currentGameState under the same ids, so a seat that changes hands
 * goes through passSeat to keep both in step. A person's move is checked, carried out and then
 * followed by the stage logic; the shows advance once all players said OK. News for clients is
 * only noted here, in m_notices and the broadcast flags.
 */
#include "server/GameRoom.h"

#include "model/BotDetails.h"
#include "model/GameText.h"
#include "model/RfbCardClass.h"
#include "model/ScoreCalculator.h"
#include "net/RfbClientInfo.h"
#include "server/ServerMetrics.h"
#include "util/Clock.h"
#include "util/ServerLog.h"

#include <algorithm>
#include <cstdio>

namespace {

// Takes out one entry at most; an id that is not there leaves the list as it was.
void removeFirst(std::vector<int>& ids, int id)
{
    auto it = std::find(ids.begin(), ids.end(), id);
    if (it != ids.end()) {
        ids.erase(it);
    }
}

} // namespace

// The game state is created at once because the methods here use it without a null check. addBot
// refuses a bot beyond the second seat, so a larger numBots still gives two.
GameRoom::GameRoom(int numBots, bool isSinglePlayer, const LobbySettings& settings, ServerMetrics& metrics)
    : m_isSinglePlayerGame(isSinglePlayer), m_currentGameState(std::make_unique<CribbageGameState>()),
      m_settings(settings), m_metrics(metrics)
{
    for (int i = 0; i < numBots; ++i) {
        addBot(freshBotId(), "");
    }
}

int GameRoom::freshBotId() const
{
    // Two computer seats under one id would share one hand, and the second would never play.
    int botId = BotDetails::getIns()->getRandomBotId();
    // Draws until an id is free, so BotDetails must know more ids than can be seated here.
    while (isSeated(botId)) {
        botId = BotDetails::getIns()->getRandomBotId();
    }
    return botId;
}

bool GameRoom::isFull() const
{
    // Spectators and waiting players take no seat. A held seat is already counted through the
    // computer that sits in it.
    return m_players.size() + m_bots.size() >= 2;
}

int GameRoom::getNumClients() const
{
    // Counts connected people only: computers are left out, and so is somebody whose seat is
    // merely held.
    return static_cast<int>(m_players.size() + m_spectators.size() + m_waitingPlayers.size());
}

bool GameRoom::isSeated(int id) const
{
    if (std::find(m_players.begin(), m_players.end(), id) != m_players.end()) {
        return true;
    }
    return std::any_of(m_bots.begin(), m_bots.end(), [id](const Bot& bot) { return bot.id == id; });
}

bool GameRoom::addPlayer(int clientId)
{
    if (isFull()) {
        return false;
    }
    m_players.push_back(clientId);
    // The wait for an opponent, which shouldAddBot measures, starts with the first person seated,
    // and again if the table emptied in between.
    if (m_players.size() == 1) {
        m_firstPlayerTime = Clock::now();
    }
    return true;
}

bool GameRoom::addBot(int botId, const std::string& name)
{
    if (isFull()) {
        return false;
    }
    // Drawn before the bot joins m_bots, so the list of taken pictures holds only the others.
    const int picture = BotDetails::getIns()->getRandomPictureId(takenPictures());
    m_bots.emplace_back(botId, name.empty() ? BotDetails::getIns()->getNameForId(botId) : name,
                        m_settings.level());
    m_bots.back().profilePicId = picture;
    return true;
}

bool GameRoom::addSpectator(int clientId)
{
    m_spectators.push_back(clientId);
    return true;
}

bool GameRoom::addWaitingPlayer(int clientId)
{
    // Each arrival restarts the one clock shared by all who wait.
    m_waitingPlayerTime = Clock::now();
    m_waitingPlayers.push_back(clientId);
    return true;
}

void GameRoom::removeSpectator(int clientId)
{
    removeFirst(m_spectators, clientId);
}

void GameRoom::removeWaitingPlayer(int clientId)
{
    removeFirst(m_waitingPlayers, clientId);
}

void GameRoom::removePlayer(const RfbClientInfo* client)
{
    if (client == nullptr) {
        return;
    }
    const int leaverId = client->clientId;
    auto it = std::find(m_players.begin(), m_players.end(), leaverId);
    // Somebody who had no seat here leaves no seat to hand over.
    if (it == m_players.end()) {
        return;
    }
    // The seat has to be empty before addBot is called below, or the table would still count as
    // full and refuse the computer.
    m_players.erase(it);
    CribbageGameState& game = *m_currentGameState;
    // The computer steps in only when one person is left to play against and the game is not over.
    // Somebody who leaves a game against the computer leaves no person behind, so nobody takes
    // over.
    if (m_players.size() != 1 || game.getGameStage() == STAGE_GAME_OVER) {
        return;
    }
    const int botId = freshBotId();
    const std::string name(client->name);
    if (!addBot(botId, BotDetails::getIns()->getNameForTakeover(name))) {
        return;
    }
    passSeat(leaverId, botId, true);
    m_notices.push_back(name + " left: the computer plays for " + name);
}

// Moves a seat from one id to another in the middle of a game, for a computer taking over or a
// person coming back. The hand is relabelled rather than made anew, so its cards stay in play. It
// leaves m_players and m_bots alone: the caller changes those, and toId must not own a hand yet.
void GameRoom::passSeat(int fromId, int toId, bool toBot)
{
    CribbageGameState& game = *m_currentGameState;
    if (RFBHandClass* hand = game.getHandByID(fromId)) {
        hand->setHandId(toId);
        hand->setIsBot(toBot);
    }
    // Everything that names the seat follows it: the saved copy, or the show of the hand would find
    // no cards; the last card laid, owed the last-card point; the score lines, or the table would
    // show them for a seat that is gone.
    for (RFBHandClass& saved : game.oldHands) {
        if (saved.getId() == fromId) {
            saved.setHandId(toId);
            saved.setIsBot(toBot);
        }
    }
    for (RFBHandClass& line : game.scoreHands) {
        if (line.getId() == fromId) {
            line.setHandId(toId);
        }
    }
    if (game.lastThrowerId == fromId) {
        game.lastThrowerId = toId;
    }
    if (game.getCurrentTurnPlayerId() == fromId) {
        game.setCurrentTurnPlayerId(toId);
    }
    if (game.getCribberId_() == fromId) {
        game.setCribberId_(toId);
    }
    // These entries belong to the old id. A mark left in m_actedFor would also keep its picture
    // taken for good, and the new holder's act time is up to the caller.
    m_lastActTime.erase(fromId);
    m_actedFor.erase(fromId);
}

// Puts a computer in the seat of a person who dropped and remembers whose it was, for reclaimSeat.
// False, with nothing changed, when holding is switched off, the client has no seat, or fewer than
// two seats belong to people.
bool GameRoom::holdSeat(int clientId, const std::string& name)
{
    auto it = std::find(m_players.begin(), m_players.end(), clientId);
    // The other seat is a person's while they sit in it or it is held for them: both people may
    // drop together, and both seats wait for them.
    if (m_settings.seatHoldSeconds <= 0 || it == m_players.end() || m_players.size() + m_heldSeats.size() < 2) {
        return false;
    }
    // The place among every person's seat, held ones included, so seats given back in any order
    // sit as before.
    std::size_t place = static_cast<std::size_t>(it - m_players.begin());
    // With players 7 and 9, 7 drops first and gets place 0. When 9 drops it stands at index 0 of
    // what is left, and the held place 0 moves it up to 1.
    for (const HeldSeat& held : m_heldSeats) {
        place += held.place <= place ? 1 : 0;
    }
    m_players.erase(it);
    const int botId = freshBotId();
    addBot(botId, BotDetails::getIns()->getNameForTakeover(name));
    passSeat(clientId, botId, true);
    m_heldSeats.push_back({clientId, botId, place, Clock::now(), name});
    m_notices.push_back(name + " left: the computer plays for " + name + ", seat held for " +
                        std::to_string(m_settings.seatHoldSeconds) + " s");
    m_clListBroadcastPending = true;
    m_gsBroadcastPending = true;
    ServerLog::log(LOGLEVEL_INFO, "Seat of client " + std::to_string(clientId) + " in room " +
                                      std::to_string(m_roomId) + " held for its return");
    m_metrics.seatHeld();
    return true;
}

// After a restore, moves the room's clocks on by the time spent waiting, so that nobody is charged
// for it. Restored at 1000 and resumed at 1300, an act at 990 counts as one at 1290. The start
// times of held seats are not moved here.
void GameRoom::resumeAfterRestore()
{
    if (!waitsForReturn()) {
        return;
    }
    const time_t waited = Clock::now() - m_restoredAt;
    m_restoredAt = 0;
    // Zero means the clock was never started, and it has to stay zero.
    for (time_t* clock : {&m_firstPlayerTime, &m_waitingPlayerTime, &m_lastChangeTime, &m_stageSince}) {
        *clock += *clock != 0 ? waited : 0;
    }
    for (auto& [id, when] : m_lastActTime) {
        when += waited;
    }
}

// Gives a held seat back to its person, who may come under a new client id: the computer goes, and
// its hand passes to them as it stands now. It does not ask mayGiveBack, so a caller that wants
// the limit on returns must do so first.
bool GameRoom::reclaimSeat(int heldClientId, int newClientId)
{
    auto held = std::find_if(m_heldSeats.begin(), m_heldSeats.end(),
                             [heldClientId](const HeldSeat& h) { return h.clientId == heldClientId; });
    if (held == m_heldSeats.end() || isSeated(newClientId) ||
        Clock::now() - held->since > m_settings.seatHoldSeconds) {
        return false;
    }
    auto bot = std::find_if(m_bots.begin(), m_bots.end(), [&held](const Bot& b) { return b.id == held->botId; });
    if (bot == m_bots.end()) {
        return false;
    }
    // Has to come before the new act time is written below, or that would be shifted as well and
    // lie in the future.
    resumeAfterRestore();
    m_bots.erase(bot);
    // If both dropped and the one with place 1 returns first, the list is still empty, so the
    // place is cut to 0. The one with place 0 is then inserted in front, and the old order is
    // back.
    m_players.insert(m_players.begin() + static_cast<std::ptrdiff_t>(std::min(held->place, m_players.size())),
                     newClientId);
    passSeat(held->botId, newClientId, false);
    // Back at the table, the person gets a whole turn limit to find their bearings.
    const time_t now = Clock::now();
    m_lastActTime[newClientId] = now;
    if (auto known = m_people.find(heldClientId); known != m_people.end()) {
        Person& person = m_people[newClientId];
        person = known->second;
        // Returns are counted per window: the first one after the window ran out opens a new
        // window and becomes number 1 in it.
        if (now - person.returnsSince >= kReturnWindowSeconds) {
            person.returnsSince = now;
            person.returns = 0;
        }
        ++person.returns;
    }
    m_notices.push_back(held->name + " is back");
    m_heldSeats.erase(held);
    m_clListBroadcastPending = true;
    m_gsBroadcastPending = true;
    ServerLog::log(LOGLEVEL_INFO, "Seat of client " + std::to_string(heldClientId) + " in room " +
                                      std::to_string(m_roomId) + " given back to client " +
                                      std::to_string(newClientId));
    m_metrics.seatReclaimed();
    return true;
}

bool GameRoom::isSeatHeld(int clientId) const
{
    // Looks at the record and not at the clock, so a hold past its time still counts until
    // expireHeldSeats removes it.
    return std::any_of(m_heldSeats.begin(), m_heldSeats.end(),
                       [clientId](const HeldSeat& h) { return h.clientId == clientId; });
}

// Files the held seat under its computer's id in place of the client's. From then on reclaimSeat,
// isSeatHeld and mayGiveBack need the returned id; 0 means no seat was held for the client.
int GameRoom::renameHeldSeat(int clientId)
{
    auto held = std::find_if(m_heldSeats.begin(), m_heldSeats.end(),
                             [clientId](const HeldSeat& h) { return h.clientId == clientId; });
    if (held == m_heldSeats.end()) {
        return 0;
    }
    held->clientId = held->botId;
    if (auto known = m_people.find(clientId); known != m_people.end()) {
        m_people[held->botId] = known->second;
        m_people.erase(known);
    }
    return held->botId;
}

bool GameRoom::mayGiveBack(int heldClientId) const
{
    auto known = m_people.find(heldClientId);
    // Somebody unknown may always come back, and so may one whose window has run out, whatever the
    // count says.
    return known == m_people.end() || Clock::now() - known->second.returnsSince >= kReturnWindowSeconds ||
           known->second.returns < kReturnsPerWindow;
}

// Ends holds that ran out. Only the claim goes: the computer is already seated with the hand, so
// the game itself does not change.
void GameRoom::expireHeldSeats()
{
    const time_t now = Clock::now();
    const int hold = m_settings.seatHoldSeconds;
    for (auto it = m_heldSeats.begin(); it != m_heldSeats.end();) {
        if (now - it->since <= hold) {
            ++it;
            continue;
        }
        ServerLog::log(LOGLEVEL_INFO, "Seat of client " + std::to_string(it->clientId) + " in room " +
                                          std::to_string(m_roomId) + " no longer held: the computer keeps it");
        m_notices.push_back(it->name + " did not come back: the computer keeps the seat");
        m_clListBroadcastPending = true;
        it = m_heldSeats.erase(it);
    }
}

bool GameRoom::shouldAddBot() const
{
    // A table opened for a friend waits for them, not for the computer.
    if (m_players.size() != 1 || !m_bots.empty() || !m_waitingPlayers.empty() || m_match.forFriend) {
        return false;
    }
    // A room opened for a game against the computer waits for nobody.
    return m_isSinglePlayerGame || Clock::now() - m_firstPlayerTime > m_settings.maxWaitTimeForOpponent;
}

void GameRoom::startGame()
{
    m_metrics.gameStarted();
    // Destroys the previous game, so no reference or hand pointer taken from it may be used after
    // this call. Hands are created for everybody seated before the deal begins.
    m_currentGameState = std::make_unique<CribbageGameState>();
    m_match.newGame();
    CribbageGameState& game = *m_currentGameState;
    game.setGameStage(STAGE_NEW_GAME);
    for (int id : m_players) {
        game.createNewHandWithId(id, true, false);
    }
    for (const Bot& bot : m_bots) {
        game.createNewHandWithId(bot.id, true, true);
    }
    m_deal.beginGame(game);
    m_lastChangeTime = Clock::now();
    m_stageSince = m_lastChangeTime;
}

// Judges a move asked for by a person. Computers are not in m_players, so their ids fail the first
// test, and the card must really lie in the hand it is said to come from.
bool GameRoom::isMoveAllowed(int clientId, int cardId, int fromHandId, int toHandId)
{
    if (std::find(m_players.begin(), m_players.end(), clientId) == m_players.end()) {
        return false;
    }
    CribbageGameState& game = *m_currentGameState;
    RFBHandClass* own = game.getHandByID(clientId);
    RFBHandClass* from = game.getHandByID(fromHandId);
    if (own == nullptr || from == nullptr || !from->isCardIdInHand(cardId)) {
        return false;
    }
    switch (game.getGameStage()) {
    case STAGE_CUT:
        // One card per player: whoever already holds one cannot cut again.
        return fromHandId == HAND_TABLE && toHandId == clientId && own->getNumCards() == 0;
    case STAGE_DISCARD:
        // From six cards this lets exactly two go to the crib: allowed at 6 and at 5, refused at
        // 4.
        return fromHandId == clientId && toHandId == HAND_CRIB && own->getNumCards() > 4;
    case STAGE_PEGGING:
        // With 25 on the table a card counting 6 makes 31 and may be laid; one counting 7 would
        // make 32 and is refused.
        return fromHandId == clientId && toHandId == HAND_TABLE &&
               game.getCurrentTurnPlayerId() == clientId &&
               RfbCardClass::getRank10FromId(cardId) + game.getSumOnTable() <= 31;
    default:
        return false;
    }
}

void GameRoom::clientMovedCard(int clientId, int cardId, int fromHandId, int toHandId, bool faceUpPublic,
                               bool faceUpOwner)
{
    // A refused move is dropped silently and does not renew the player's act time.
    if (!isMoveAllowed(clientId, cardId, fromHandId, toHandId)) {
        return;
    }
    // A cut card decides the crib, so both players see it, whatever flags the move carried.
    const bool cut = m_currentGameState->getGameStage() == STAGE_CUT;
    m_currentGameState->MoveCard(cardId, fromHandId, toHandId, faceUpPublic || cut, faceUpOwner || cut);
    m_lastActTime[clientId] = Clock::now();
    personActed(clientId);
    afterPlayerThrowCard();
}

void GameRoom::credit(int seatId, const std::vector<RFBHandClass>& lines)
{
    // Points go only to a seat that has a hand, and then always with the lines that explain them,
    // and no further than the score that wins.
    m_currentGameState->addScoreLines(seatId, lines);
}

// Follows up a card that has already moved, since it reads from the hands whether the cut or the
// crib is complete and what the table scores.
void GameRoom::afterPlayerThrowCard()
{
    CribbageGameState& game = *m_currentGameState;
    switch (game.getGameStage()) {
    case STAGE_CUT:
        m_deal.noteCuts(game);
        if (game.isCutComplete()) {
            game.setGameStage(STAGE_CUT_DONE);
        }
        m_lastChangeTime = Clock::now();
        break;
    case STAGE_DISCARD:
        if (game.isCribFull()) {
            game.setGameStage(STAGE_CRIB_FULL);
        }
        m_lastChangeTime = Clock::now();
        break;
    case STAGE_PEGGING: {
        // Kept before the turn passes on, because the points below belong to the one who threw.
        const int thrower = game.getCurrentTurnPlayerId();
        game.lastThrowerId = thrower;
        // Finds the other seat, whether a person or a computer has it. With nobody opposite it
        // stays -1 and the turn does not move.
        int next = -1;
        for (int id : m_players) {
            if (id != thrower) {
                next = id;
            }
        }
        for (const Bot& bot : m_bots) {
            if (bot.id != thrower) {
                next = bot.id;
            }
        }
        if (next != -1) {
            game.setCurrentTurnPlayerId(next);
        }
        if (const RFBHandClass* table = game.getHandByID(HAND_TABLE)) {
            int total = 0;
            credit(thrower, ScoreCalculator::scoreOnTable(*table, thrower, &total));
        }
        // Checked only after the points are credited, as they may be the ones that win.
        checkIfGameOver();
        m_lastChangeTime = Clock::now();
        break;
    }
    default:
        break;
    }
}

void GameRoom::setOkForClient(int clientId, bool ok)
{
    m_currentGameState->setOkForHand(clientId, ok);
    // Saying OK shows that a person is there, just as a move does; taking it back, or an OK from a
    // computer, does not.
    if (ok && std::find(m_players.begin(), m_players.end(), clientId) != m_players.end()) {
        personActed(clientId);
    }
}

void GameRoom::setOkForAll(bool ok)
{
    m_currentGameState->setOkForAll(ok);
}

// Moves the shows on by one stage once all players agreed, and returns true only when it did. The
// first two shows clear the OKs, so the next one waits for fresh ones.
bool GameRoom::afterPlayerOk()
{
    CribbageGameState& game = *m_currentGameState;
    if (!game.isAllPlayersOK()) {
        return false;
    }
    switch (game.getGameStage()) {
    case STAGE_SHOW_HAND:
        game.showHand(true);
        m_lastChangeTime = Clock::now();
        game.setOkForAll(false);
        game.setGameStage(STAGE_SHOW_CRIBBER_HAND);
        // Must follow setGameStage: a win replaces the stage with STAGE_GAME_OVER_PENDING, and
        // setting the next show afterwards would lose it. The same order holds in the cases below.
        checkIfGameOver();
        return true;
    case STAGE_SHOW_CRIBBER_HAND:
        game.showCrib();
        m_lastChangeTime = Clock::now();
        game.setOkForAll(false);
        game.setGameStage(STAGE_SHOW_CRIB);
        checkIfGameOver();
        return true;
    case STAGE_SHOW_CRIB:
        game.collectAllToDeckAndFlush();
        m_deal.redeal(game);
        m_lastChangeTime = Clock::now();
        game.setGameStage(STAGE_DEAL);
        game.switchCribber();
        checkIfGameOver();
        return true;
    default:
        return false;
    }
}

bool GameRoom::checkIfGameOver()
{
    CribbageGameState& game = *m_currentGameState;
    const GameStateStage stage = game.getGameStage();
    // A game already ending or ended keeps its stage; otherwise a finished one would fall back to
    // pending with each check.
    if (stage == STAGE_GAME_OVER_PENDING || stage == STAGE_GAME_OVER || stage == STAGE_OPPONENT_LEFT) {
        return true;
    }
    if (game.IsGameOver()) {
        game.setGameStage(STAGE_GAME_OVER_PENDING);
        return true;
    }
    return false;
}

void GameRoom::knowPerson(int clientId, const std::string& name, int profilePicId)
{
    // Replaces the whole record, so a count of returns carried over by reclaimSeat would be lost
    // by calling this afterwards.
    m_people[clientId] = {name, profilePicId};
}

std::vector<int> GameRoom::takenPictures() const
{
    // The same picture can appear more than once, so the size says nothing about how many are
    // taken.
    std::vector<int> taken;
    for (const auto& [id, person] : m_people) {
        taken.push_back(person.profilePicId);
    }
    for (const Bot& bot : m_bots) {
        taken.push_back(bot.profilePicId);
    }
    for (const auto& [id, picture] : m_actedFor) {
        taken.push_back(picture);
    }
    return taken;
}

std::string GameRoom::personName(int clientId) const
{
    auto known = m_people.find(clientId);
    return known == m_people.end() ? "A player" : known->second.name;
}

void GameRoom::personActed(int clientId)
{
    // Only the first act after an absence finds a mark to erase, so the return is announced once,
    // however many moves follow.
    if (m_actedFor.erase(clientId) == 0) {
        return;
    }
    m_notices.push_back(personName(clientId) + " is back");
    m_clListBroadcastPending = true;
}

// Dresses a client record as the computer that acts for its owner, and leaves it alone when none
// does. The new name is built from the one in the record, so it should be applied once to a fresh
// copy.
void GameRoom::presentSeat(RfbClientInfo& record) const
{
    auto acted = m_actedFor.find(record.clientId);
    if (acted == m_actedFor.end()) {
        return;
    }
    const std::string name = BotDetails::getIns()->getNameForTakeover(std::string(record.name));
    // Cuts a long name to the field and still ends it with a zero; the "%s" keeps a percent sign
    // in a name from being read as a format.
    std::snprintf(record.name, sizeof record.name, "%s", name.c_str());
    record.profilePicId = static_cast<unsigned char>(acted->second);
}

std::vector<std::string> GameRoom::takeNotices()
{
    std::vector<std::string> notices;
    // The swap empties the room's list, so each notice is handed out once, in the order it arose.
    notices.swap(m_notices);
    return notices;
}
