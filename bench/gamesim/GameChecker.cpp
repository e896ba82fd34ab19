/*
 * Watches a game room as it plays and records each broken rule as a line of text instead of
 * stopping. Each call to observe compares the current stage with the one seen before, then checks
 * that the cards are all accounted for, that the scores match the score lines announced, and, if
 * timing is on, that stages are left on time. The score lines are taken out of the game as they
 * are added up, so the running totals hold only if no line is removed before observe sees it. A
 * seat that changes its id must be reported through seatPassed.
 */
#include "GameChecker.h"

#include "model/GameText.h"
#include "model/RFBGameStateClass.h"
#include "server/GameRoom.h"
#include "util/Clock.h"

#include <algorithm>
#include <array>

namespace {

// The wait of a stage in seconds: a change before earliest is too soon, and a stage still held at
// latest is too late.
struct Pace {
    int earliest;
    int latest;
};

// When a table of computer players must leave each stage, in seconds since the last change, at
// one check a second. Pegging is left after one second when the seat to move cannot play, and
// after two when it plays. Zero: no fixed pace.
Pace paceOf(int stage)
{
    switch (stage) {
    case STAGE_NEW_GAME:
        return {3, 3};
    case STAGE_CUT:
    case STAGE_CUT_DONE:
    case STAGE_DISCARD:
    case STAGE_COUNT_OVER:
    case STAGE_SHOW_HAND:
    case STAGE_SHOW_CRIBBER_HAND:
    case STAGE_SHOW_CRIB:
    case STAGE_GAME_OVER_PENDING:
    case STAGE_GAME_OVER:
        return {2, 2};
    case STAGE_DEAL:
        return {4, 4};
    case STAGE_CRIB_FULL:
    case STAGE_START_CARD:
    case STAGE_PEGGING_DONE:
        return {1, 1};
    case STAGE_PEGGING:
        return {1, 2};
    default:
        // Zeros switch both checks off: no elapsed time is below 0, and checkPace ignores a latest
        // of 0.
        return {0, 0};
    }
}

bool isGameOverStage(int stage)
{
    return stage == STAGE_GAME_OVER_PENDING || stage == STAGE_GAME_OVER || stage == STAGE_OPPONENT_LEFT;
}

// From the start of a game to the end of the pegging every card is somewhere; the shows rebuild
// the hands from the saved copies and empty the pegged piles.
bool holdsWholeDeck(int stage)
{
    // Relies on the order of the stage constants: one placed between STAGE_NEW_GAME and
    // STAGE_COUNT_OVER falls under the whole-deck check as well.
    return stage == STAGE_IDLE || (stage >= STAGE_NEW_GAME && stage <= STAGE_COUNT_OVER);
}

// Games are short: some ten deals of well under a hundred seconds each.
constexpr time_t kLongestGame = 30000;

}

// The stage named is the one from the observation before, because m_previousStage is not updated
// until the checks are over.
void GameChecker::fail(const std::string& what)
{
    m_violations.push_back("t=" + std::to_string(Clock::now()) + " stage " + std::to_string(m_previousStage) +
                           ": " + what);
}

void GameChecker::observe(GameRoom& room, bool changed)
{
    const time_t now = Clock::now();
    RFBGameStateClass& game = *room.getCurrentGameState();
    const int stage = game.getGameStage();

    // Comparing with the previous stage makes this run once on entering the stage, not at each
    // check while it lasts. It comes before the checks so that they start the new game with empty
    // totals.
    if (stage == STAGE_NEW_GAME && m_previousStage != STAGE_NEW_GAME) {
        m_linePoints.clear();
        m_dealsThisGame = 0;
        m_gameOverSeen = false;
        m_gameStart = now;
    }
    if (stage == STAGE_DISCARD && m_previousStage != STAGE_DISCARD) {
        ++m_dealsThisGame;
    }
    if (stage == STAGE_PEGGING && m_previousStage != STAGE_PEGGING) {
        ++m_peggingsSeen;
    }
    if (stage == STAGE_SHOW_HAND && m_previousStage != STAGE_SHOW_HAND) {
        ++m_showsSeen;
    }
    // Remembers where play stood before the game ended; checkCards needs it to decide whether the
    // whole deck must still be there.
    if (!isGameOverStage(stage)) {
        m_lastPlayStage = stage;
    }

    checkCards(room);
    checkScores(room);
    if (m_checkTiming) {
        checkPace(stage, changed, now);
        if (!m_gameOverSeen && now - m_gameStart > kLongestGame) {
            fail("the game has not ended after " + std::to_string(now - m_gameStart) + " s");
            // Starts the limit afresh, so a game that never ends is reported once per limit and
            // not at every check.
            m_gameStart = now;
        }
    }
    // Set last, since the checks above and the text of their messages use the earlier stage.
    m_previousStage = stage;
}

// Hands the counted points of one id to another that takes over its seat. Without this, the next
// checkScores would find the new id's score without lines to explain it, and points credited to an
// id with no seat.
void GameChecker::seatPassed(int fromId, int toId)
{
    m_linePoints[toId] += m_linePoints[fromId];
    m_linePoints.erase(fromId);
}

void GameChecker::checkCards(GameRoom& room)
{
    RFBGameStateClass& game = *room.getCurrentGameState();
    // Indexed by card id, 1 to 52; element 0 is not used.
    std::array<int, 53> seen{};
    for (const RFBHandClass& hand : game.hands) {
        if (hand.count != static_cast<int>(hand.cards.size())) {
            fail("hand " + std::to_string(hand.id) + " counts " + std::to_string(hand.count) + " cards but holds " +
                 std::to_string(hand.cards.size()));
        }
        for (const RfbCardClass& card : hand.cards) {
            if (card.id < 1 || card.id > 52) {
                fail("hand " + std::to_string(hand.id) + " holds card id " + std::to_string(card.id));
                // An id outside the range must not reach the array below.
                continue;
            }
            // Testing for exactly 2 reports a card once, even if it turns up a third time.
            if (++seen[card.id] == 2) {
                fail("card " + std::to_string(card.id) + " lies twice, once in hand " + std::to_string(hand.id));
            }
        }
    }
    const int stage = game.getGameStage();
    checkShownHands(game, stage);
    // A game can be won in the middle of the pegging, when all cards are still out, or during the
    // shows, when they are not. At the end of a game the last stage of play therefore decides.
    const bool whole = holdsWholeDeck(stage) || (isGameOverStage(stage) && holdsWholeDeck(m_lastPlayStage));
    if (whole) {
        int present = 0;
        for (int id = 1; id <= 52; ++id) {
            // Counts different ids, so a duplicate cannot hide a missing card: 51 different cards
            // and one repeated give 51.
            present += seen[id] > 0 ? 1 : 0;
        }
        if (present != 52) {
            fail("only " + std::to_string(present) + " of the 52 cards are present");
        }
    }
}

// Each show puts back the four cards a seat kept, and the crib's four beside the cribber's own.
void GameChecker::checkShownHands(RFBGameStateClass& game, int stage)
{
    // Stays -1 if no such seat is found, which then fails wherever a number of cards is wanted.
    int cribber = -1;
    int other = -1;
    for (const RFBHandClass& hand : game.hands) {
        if (!hand.isPlayer) {
            continue;
        }
        (hand.id == game.getCribberId_() ? cribber : other) = hand.getNumCards();
    }
    // -1 means this hand is not checked; in STAGE_SHOW_HAND only the other seat's four cards are.
    int wantCribber = -1;
    int wantOther = -1;
    if (stage == STAGE_SHOW_HAND) {
        wantOther = 4;
    } else if (stage == STAGE_SHOW_CRIBBER_HAND) {
        wantCribber = 4;
        wantOther = 4;
    } else if (stage == STAGE_SHOW_CRIB) {
        wantCribber = 8;
        wantOther = 4;
    }
    if ((wantCribber >= 0 && cribber != wantCribber) || (wantOther >= 0 && other != wantOther)) {
        fail("the shown hands hold " + std::to_string(cribber) + " (dealer) and " + std::to_string(other) +
             " cards");
    }
}

void GameChecker::checkScores(GameRoom& room)
{
    RFBGameStateClass& game = *room.getCurrentGameState();
    int lastCardLines = 0;
    for (const RFBHandClass& line : game.scoreHands) {
        if (line.score <= 0) {
            fail("a score line of " + std::to_string(line.score) + " points for " + std::to_string(line.id));
        }
        // The game is won the moment a seat reaches 121: the peg stops there and no count is made
        // after it.
        int& points = m_linePoints[line.id];
        if (points >= CribbageGameState::kWinningScore) {
            fail("a count made for " + std::to_string(line.id) + " after it had won");
        }
        // Capped as the peg is: 118 points and a line of 5 give 121, not 123.
        points = std::min(points + line.score, CribbageGameState::kWinningScore);
        lastCardLines += line.textId == TEXT_LAST_CARD || line.textId == TEXT_THIRTY_ONE ? 1 : 0;
    }
    // Removes the lines now counted, or the next observation would add them again.
    game.clearScoreHands();
    // Every count ends with the last card or 31 scored for somebody.
    if (game.getGameStage() == STAGE_COUNT_OVER && m_previousStage == STAGE_PEGGING && lastCardLines != 1) {
        fail("the count ended with " + std::to_string(lastCardLines) + " last-card lines");
    }

    int winners = 0;
    for (const RFBHandClass& hand : game.hands) {
        if (!hand.isPlayer) {
            continue;
        }
        // Looked up with find so that a seat without score lines counts as 0 and gets no entry in
        // the map.
        auto it = m_linePoints.find(hand.id);
        const int lines = it == m_linePoints.end() ? 0 : it->second;
        if (hand.score != lines) {
            fail("seat " + std::to_string(hand.id) + " has " + std::to_string(hand.score) +
                 " points but its score lines add up to " + std::to_string(lines));
            // Takes over the seat's actual score after the report, so that one difference is not
            // reported again at every later check.
            m_linePoints[hand.id] = hand.score;
        }
        if (hand.score > CribbageGameState::kWinningScore) {
            fail("seat " + std::to_string(hand.id) + " has " + std::to_string(hand.score) + " points, past 121");
        }
        winners += hand.score >= 121 ? 1 : 0;
    }
    for (const auto& [id, points] : m_linePoints) {
        if (points != 0 && game.getHandByID(id) == nullptr) {
            fail(std::to_string(points) + " points were credited to " + std::to_string(id) + ", who has no seat");
            // Cleared so that the stray points are reported once. The key exists already, so the
            // assignment does not disturb the loop over the map.
            m_linePoints[id] = 0;
        }
    }

    const int stage = game.getGameStage();
    if (isGameOverStage(stage)) {
        // A finished game can be observed many times and in more than one of the final stages; the
        // flag, reset when a new game starts, lets it count once.
        if (!m_gameOverSeen) {
            m_gameOverSeen = true;
            if (winners != 1) {
                fail("the game ended with " + std::to_string(winners) + " seats at 121 or more");
            }
            ++m_gamesFinished;
            m_dealsInFinishedGames += m_dealsThisGame;
        }
    } else if (winners > 0) {
        fail("a seat has 121 points and the game goes on");
    }
}

// On a change it judges the stage just left, and whether that was too soon; without one it judges
// whether the present stage has lasted too long. Elapsed time runs from the last change seen.
void GameChecker::checkPace(int stage, bool changed, time_t now)
{
    const time_t elapsed = now - m_lastChange;
    if (changed) {
        const Pace before = paceOf(m_previousStage);
        if (m_previousStage >= 0 && elapsed < before.earliest) {
            fail("left after " + std::to_string(elapsed) + " s, before its wait of " +
                 std::to_string(before.earliest) + " s");
        }
        m_lastChange = now;
        return;
    }
    const Pace pace = paceOf(stage);
    // The change must come at the check where elapsed reaches latest. With a limit of 2, no change
    // after 1 second is fine and no change after 2 is reported, then again at each check until
    // something changes.
    if (pace.latest > 0 && elapsed >= pace.latest) {
        fail("held for " + std::to_string(elapsed) + " s, past its wait of " + std::to_string(pace.latest) + " s");
    }
}
