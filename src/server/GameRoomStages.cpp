// The room's periodic check: the computer's turns, waiting players, turn limits and the stage
// table that moves the game from stage to stage on whole-second timers.
#include "server/GameRoom.h"

#include "model/BotDetails.h"
#include "model/GameText.h"
#include "model/ScoreCalculator.h"
#include "server/ServerMetrics.h"
#include "util/Clock.h"
#include "util/ServerLog.h"

#include <algorithm>
#include <string>

namespace {

// Room enough for any game's encoding: 52 cards spread over every pile and score line.
constexpr int kStateBytes = 10000;

// Seconds that must be exceeded since the last change before the stage acts on its own; negative
// for a stage that waits for moves instead. Times are whole seconds, so a wait of 0.1 passes at a
// difference of 1 and one of 1.5 at 2.
double stageWait(GameStateStage stage)
{
    switch (stage) {
    case STAGE_NEW_GAME:
        return 2;
    case STAGE_CUT_DONE:
        return 1;
    case STAGE_DEAL:
        return 3;
    case STAGE_CRIB_FULL:
        return 0.1;
    case STAGE_START_CARD:
        return 0.5;
    case STAGE_PEGGING:
        return 0.1;
    case STAGE_COUNT_OVER:
        return 1;
    case STAGE_PEGGING_DONE:
        return 0.1;
    case STAGE_SHOW_HAND:
    case STAGE_SHOW_CRIBBER_HAND:
    case STAGE_SHOW_CRIB:
    case STAGE_GAME_OVER_PENDING:
    case STAGE_GAME_OVER:
        return 1;
    default:
        return -1;
    }
}

} // namespace

// Tries the possible changes in a fixed order and stops at the first that succeeds, so one check
// makes at most one of them and the lobby can send the state in between. The stage table comes
// last, after moves by the computer, a waiting player and late people.
bool GameRoom::periodicCheck()
{
    expireHeldSeats();
    // After a restart the game waits for its people rather than the computer playing it alone.
    if (waitsForReturn()) {
        return false;
    }
    const time_t elapsed = Clock::now() - m_lastChangeTime;
    // Elapsed time is in whole seconds, so a computer player moves 2 seconds after the last change
    // at the earliest.
    if (!m_bots.empty() && elapsed > 1.5 && computerTurn()) {
        return true;
    }
    if (promoteWaitingPlayer()) {
        return true;
    }
    if (actForLatePerson()) {
        return true;
    }
    const GameStateStage before = m_currentGameState->getGameStage();
    const bool changed = runStage(elapsed);
    // The stage is compared instead of using the result, because the GO rule also reports a change
    // when only the turn passes within the pegging.
    if (m_currentGameState->getGameStage() != before) {
        m_stageSince = Clock::now();
    }
    return changed;
}

bool GameRoom::turnLimitsApply() const
{
    // A held seat still belongs to a person who may come back: the game is between two people.
    return m_players.size() + m_heldSeats.size() >= 2 || m_settings.timeLimitsAgainstComputer;
}

// Decides from the hand and the stage alone whether the game needs this person's move. Both the
// countdown in turnWaits and the action in actForLatePerson rely on it, so they agree on who is
// late.
bool GameRoom::isWaitedOn(int clientId) const
{
    const CribbageGameState& game = *m_currentGameState;
    const RFBHandClass* own = game.getHandByID(clientId);
    if (own == nullptr) {
        return false;
    }
    switch (game.getGameStage()) {
    case STAGE_CUT:
        return own->getNumCards() == 0;
    case STAGE_DISCARD:
        // Six cards are dealt and four are kept: a person with 6 or 5 is still waited on, one with
        // 4 is done.
        return own->getNumCards() > 4;
    case STAGE_PEGGING:
        // One who cannot lay a card is not waited on: the GO rule moves the game on.
        return game.getCurrentTurnPlayerId() == clientId && game.canThrowOnTable(clientId);
    case STAGE_SHOW_HAND:
    case STAGE_SHOW_CRIBBER_HAND:
    case STAGE_SHOW_CRIB:
        return !own->ok;
    default:
        return false;
    }
}

// Stages without a limit of their own get the turn limit too; that has no effect where isWaitedOn
// finds nobody.
int GameRoom::stageTurnLimit() const
{
    const GameStateStage stage = m_currentGameState->getGameStage();
    if (isShowStage(stage)) {
        return m_settings.showTimeLimit;
    }
    return stage == STAGE_DISCARD ? m_settings.discardTimeLimit : m_settings.turnTimeLimit;
}

time_t GameRoom::turnLimitStart(int clientId) const
{
    // A show begins at the last change too: an OK that ends one moves the game on outside the
    // stage machine.
    const GameStateStage stage = m_currentGameState->getGameStage();
    // In a discard that began at 100, a person who last acted at 130 has the limit counted from
    // 130. In the pegging the turn passes without a new stage, so the last change is the start
    // there.
    const time_t stageBegan = stage == STAGE_PEGGING || isShowStage(stage) ? m_lastChangeTime : m_stageSince;
    auto acted = m_lastActTime.find(clientId);
    return acted == m_lastActTime.end() ? stageBegan : std::max(stageBegan, acted->second);
}

std::vector<GameRoom::TurnWait> GameRoom::turnWaits() const
{
    std::vector<TurnWait> waits;
    const int limit = stageTurnLimit();
    if (!turnLimitsApply() || limit <= 0) {
        return waits;
    }
    const time_t now = Clock::now();
    for (int id : m_players) {
        if (isWaitedOn(id)) {
            // With a start of 100 and a limit of 30, this reaches 0 at 130. actForLatePerson needs
            // the limit exceeded and acts from 131, so 0 is shown for the last second.
            const time_t left = turnLimitStart(id) + limit - now;
            waits.push_back({id, static_cast<int>(std::max<time_t>(left, 0)), limit});
        }
    }
    return waits;
}

// Makes at most one late person's move per check; a second late person is served by a later check.
// Shows are handled apart, since there everyone late can be confirmed together.
bool GameRoom::actForLatePerson()
{
    if (!turnLimitsApply()) {
        return false;
    }
    CribbageGameState& game = *m_currentGameState;
    const GameStateStage stage = game.getGameStage();
    const int limit = stageTurnLimit();
    if (limit <= 0) {
        return false;
    }
    const time_t now = Clock::now();
    if (isShowStage(stage)) {
        return confirmForLatePeople(now, limit);
    }
    for (int id : m_players) {
        if (!isWaitedOn(id) || now - turnLimitStart(id) <= limit) {
            continue;
        }
        // A late person gets the decision the room's own computer players would make; a discard
        // already half made is finished by keeping the best four.
        const RFBHandClass* seat = game.getHandByID(id);
        const bool halfDiscarded = stage == STAGE_DISCARD && seat != nullptr && seat->count == 5;
        const int moved = halfDiscarded ? Bot::finishDiscard(game, id)
                                        : Bot::playturn(game, id, m_settings.level());
        // No move was made for this person, so neither their time nor the notices are touched and
        // the next person is tried.
        if (moved == 0) {
            continue;
        }
        ServerLog::log(LOGLEVEL_INFO, "Turn time limit passed: the computer acts for client " + std::to_string(id) +
                                          " in room " + std::to_string(m_roomId));
        // Restarts this person's limit. In the cut and the discard the stage start stays the same,
        // so without this they would count as late again at the next check.
        m_lastActTime[id] = now;
        // Announced once for as long as the entry stands: further moves made for the same person
        // add no second notice and keep the picture chosen first.
        if (m_actedFor.count(id) == 0) {
            m_actedFor[id] = BotDetails::getIns()->getRandomPictureId(takenPictures());
            const std::string name = personName(id);
            m_notices.push_back(name + " ran out of time: the computer played for " + name);
            m_clListBroadcastPending = true;
        }
        afterPlayerThrowCard();
        m_lastChangeTime = now;
        return true;
    }
    return false;
}

// Sets the OK of everyone who is late before afterPlayerOk runs once for all of them. No entry
// goes into m_actedFor, so a confirmation brings no notice and the seat keeps its person's name.
bool GameRoom::confirmForLatePeople(time_t now, int limit)
{
    bool confirmed = false;
    for (int id : m_players) {
        if (!isWaitedOn(id) || now - turnLimitStart(id) <= limit) {
            continue;
        }
        ServerLog::log(LOGLEVEL_INFO, "Show time limit passed: the computer confirms for client " + std::to_string(id) +
                                          " in room " + std::to_string(m_roomId));
        m_currentGameState->setOkForHand(id, true);
        confirmed = true;
    }
    if (confirmed) {
        afterPlayerOk();
    }
    return confirmed;
}

bool GameRoom::computerTurn()
{
    if (m_thinker != nullptr) {
        // One question at a time: checks that come while the answer is out do not ask again. The
        // thinker gets its own copy of the game, so the room's state can change while it works.
        if (!m_thinking) {
            m_thinking = true;
            m_thinker->think({m_roomId, m_bots, std::make_shared<const CribbageGameState>(*m_currentGameState)});
        }
        // The answer comes through applyDecision, so this check goes on to waiting players, late
        // people and the stages.
        return false;
    }
    // Without a thinker the move is worked out right here. The first computer player that has a
    // move ends the loop, and another gets its chance at a later check.
    for (const Bot& bot : m_bots) {
        if (Bot::playturn(*m_currentGameState, bot.id, bot.level) != 0) {
            afterPlayerThrowCard();
            m_lastChangeTime = Clock::now();
            return true;
        }
    }
    return false;
}

bool GameRoom::applyDecision(const ComputerDecision& decision)
{
    // Cleared before anything can return, because even an answer without a move, or a stale one,
    // must let the next check ask again.
    m_thinking = false;
    if (!decision.moved) {
        return false;
    }
    // Anything that happened meanwhile (a person's move, a stage, a new game) makes it stale; the
    // next check asks again.
    const RFBGameStateClass& now = *m_currentGameState;
    const RFBGameStateClass& then = *decision.before;
    std::string a(kStateBytes, '\0');
    std::string b(kStateBytes, '\0');
    // Cut to the length written, so that games whose encodings differ in length compare as
    // different.
    a.resize(static_cast<std::size_t>(std::max(0, now.getInBuff(a.data(), kStateBytes))));
    b.resize(static_cast<std::size_t>(std::max(0, then.getInBuff(b.data(), kStateBytes))));
    if (a != b || now.lastThrowerId != then.lastThrowerId) {
        return false;
    }
    *m_currentGameState = *decision.after;
    afterPlayerThrowCard();
    m_lastChangeTime = Clock::now();
    return true;
}

bool GameRoom::promoteWaitingPlayer()
{
    // A waiting player is let in more than 10 seconds after m_waitingPlayerTime, and only at a
    // table with a computer player.
    if (m_bots.empty() || m_waitingPlayers.empty() || Clock::now() - m_waitingPlayerTime <= 10) {
        return false;
    }
    // The waiting player counts as a client too. With somebody else present, a computer player
    // gives up its seat; when the waiting player is the only client, the computer stays as the
    // opponent.
    if (getNumClients() > 1) {
        m_bots.pop_back();
    }
    // A waiting player leaves the list only for a seat, never into nowhere.
    if (!addPlayer(m_waitingPlayers.front())) {
        return false;
    }
    m_waitingPlayers.erase(m_waitingPlayers.begin());
    startGame();
    m_clListBroadcastPending = true;
    return true;
}

// Past the limit the missing OKs are filled in, so the answer is then yes and one absent person
// cannot stop the game. The limit must be exceeded: with 200, that is at 201 seconds.
bool GameRoom::okGiven(time_t elapsed, int limit)
{
    if (elapsed > limit) {
        m_currentGameState->setOkForAll(true);
    }
    return m_currentGameState->isAllPlayersOK();
}

// Does the work of the current stage once its wait is over and sets the next one. Cases that end
// in break share the new m_lastChangeTime at the bottom, from which the next wait counts; those
// that return false leave the clock running.
bool GameRoom::runStage(time_t elapsed)
{
    CribbageGameState& game = *m_currentGameState;
    const GameStateStage stage = game.getGameStage();
    const double wait = stageWait(stage);
    if (wait < 0 || !(elapsed > wait)) {
        return false;
    }
    switch (stage) {
    case STAGE_NEW_GAME:
        game.showCardsForCut();
        game.setGameStage(STAGE_CUT);
        break;
    case STAGE_CUT_DONE:
        // The dealer is taken from the cut cards, so this comes before they are collected into the
        // deck.
        game.setCribberIdFromCut();
        game.collectAllToDeckAndFlush();
        game.setGameStage(STAGE_DEAL);
        break;
    case STAGE_DEAL:
        game.distrubute6Each();
        game.setGameStage(STAGE_DISCARD);
        game.setCurrentTurnPlayerId(game.getCribberId_());
        break;
    case STAGE_CRIB_FULL:
        game.openStartCard();
        game.setGameStage(STAGE_START_CARD);
        // Kept before the pegging starts, which plays the cards out of the hands that the show
        // counts afterwards.
        game.savePlayerHands();
        break;
    case STAGE_START_CARD:
        game.setCurrentTurnPlayerId(game.getNonCribberId());
        game.setGameStage(STAGE_PEGGING);
        // A jack as start card scores two for the dealer, which can already win the game. The
        // check follows setGameStage here and in the later cases, so a stage it sets is not
        // overwritten.
        game.checkTwoForHeels();
        checkIfGameOver();
        break;
    case STAGE_PEGGING:
        // The GO rule sets m_lastChangeTime itself, and only when it changes something; otherwise
        // the time of the player whose turn it is keeps running.
        return applyGoRule();
    case STAGE_COUNT_OVER:
        for (int id : m_players) {
            clearStatus(id);
        }
        for (const Bot& bot : m_bots) {
            clearStatus(bot.id);
        }
        game.moveTableCardsToWaste();
        // Cards left in a hand mean another round of pegging with an empty table; otherwise the
        // hands are shown next.
        game.setGameStage(game.isAllPlayersEmpty() ? STAGE_PEGGING_DONE : STAGE_PEGGING);
        checkIfGameOver();
        break;
    case STAGE_PEGGING_DONE:
        game.showHand(false);
        // OKs are cleared on entering each show stage, so a confirmation given for one does not
        // carry over to the next.
        game.setOkForAll(false);
        game.setGameStage(STAGE_SHOW_HAND);
        checkIfGameOver();
        break;
    case STAGE_SHOW_HAND:
        if (!okGiven(elapsed, 200)) {
            return false;
        }
        game.showHand(true);
        game.setOkForAll(false);
        game.setGameStage(STAGE_SHOW_CRIBBER_HAND);
        checkIfGameOver();
        break;
    case STAGE_SHOW_CRIBBER_HAND:
        if (!okGiven(elapsed, 200)) {
            return false;
        }
        game.showCrib();
        game.setOkForAll(false);
        game.setGameStage(STAGE_SHOW_CRIB);
        checkIfGameOver();
        break;
    case STAGE_SHOW_CRIB:
        if (!okGiven(elapsed, 200)) {
            return false;
        }
        game.collectAllToDeckAndFlush();
        game.setGameStage(STAGE_DEAL);
        game.switchCribber();
        break;
    case STAGE_GAME_OVER_PENDING:
        // Counted here because this stage is left in the same step, so a finished game is counted
        // once.
        m_metrics.gameFinished();
        game.setStatusGameOver();
        game.setGameStage(STAGE_GAME_OVER);
        game.setOkForAll(false);
        break;
    case STAGE_GAME_OVER:
        // Two people asked whether they want another game answer that instead.
        if (m_match.asking || !okGiven(elapsed, 10)) {
            return false;
        }
        startGame();
        break;
    default:
        return false;
    }
    m_lastChangeTime = Clock::now();
    return true;
}

void GameRoom::clearStatus(int seatId)
{
    if (RFBHandClass* hand = m_currentGameState->getHandByID(seatId)) {
        hand->textId = 0;
    }
}

// Acts only when the player whose turn it is cannot lay a card. If the other seat can, the turn
// passes there; if nobody can, the count ends and the last card is scored. At a count of 28, a
// player holding just a five says GO: an opponent with a three gets the turn and makes 31, while
// one with a four cannot play either.
bool GameRoom::applyGoRule()
{
    CribbageGameState& game = *m_currentGameState;
    if (game.canThrowOnTable(game.getCurrentTurnPlayerId())) {
        return false;
    }
    int next = -1;
    // Looks at every seat and marks those that cannot play with GO. The player whose turn it is
    // fails this test again, so with two seats at most one can become next.
    auto consider = [&](int id) {
        if (game.canThrowOnTable(id)) {
            next = id;
        } else if (RFBHandClass* hand = game.getHandByID(id)) {
            hand->textId = TEXT_GO;
        }
    };
    for (int id : m_players) {
        consider(id);
    }
    for (const Bot& bot : m_bots) {
        consider(bot.id);
    }
    if (next == -1) {
        game.setGameStage(STAGE_COUNT_OVER);
        if (const RFBHandClass* table = game.getHandByID(HAND_TABLE)) {
            int total = 0;
            // The points go to whoever laid the last card, not to the player whose turn it is.
            credit(game.lastThrowerId, ScoreCalculator::scoreForLastCard(*table, game.lastThrowerId, &total));
        }
    } else {
        game.setCurrentTurnPlayerId(next);
    }
    // Restarts the clock, so the player who now has the turn gets the whole limit.
    m_lastChangeTime = Clock::now();
    game.setOkForAll(false);
    // The points for the last card may have decided the game.
    checkIfGameOver();
    return true;
}

