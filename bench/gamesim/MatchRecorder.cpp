/*
 * Keeps the tally of a match by comparing the stage before a room call with the stage after it. It
 * sets the two players' levels, overrides the dealer once the cut is done, and files each score
 * line under the side and the part of the deal that made it. It only reads the lines, so it must
 * run before whatever clears them, and once per call, or they would be counted twice.
 */
#include "MatchRecorder.h"

#include "model/GameText.h"
#include "server/GameRoom.h"

namespace {

// The loser must be below this line: 121 to 90 is a skunk, 121 to 91 is not.
constexpr int kSkunkLine = 91;

bool isGameOver(int stage)
{
    return stage == STAGE_GAME_OVER_PENDING || stage == STAGE_GAME_OVER || stage == STAGE_OPPONENT_LEFT;
}

}

void MatchTotals::add(const MatchTotals& other)
{
    for (std::size_t s = 0; s < 2; ++s) {
        side[s].pegging += other.side[s].pegging;
        side[s].hand += other.side[s].hand;
        side[s].crib += other.side[s].crib;
        side[s].heels += other.side[s].heels;
        side[s].wins += other.side[s].wins;
        side[s].skunks += other.side[s].skunks;
    }
    games += other.games;
    deals += other.deals;
}

MatchRecorder::MatchRecorder(GameRoom& room, BotLevel levelA, BotLevel levelB) : m_room(room)
{
    // at() throws if the room has fewer than two computer players, so the plain indexing below
    // stays in range.
    m_room.m_bots.at(0).level = levelA;
    m_room.m_bots.at(1).level = levelB;
    m_seat = {m_room.m_bots[0].id, m_room.m_bots[1].id};
}

int MatchRecorder::sideOf(int seatId) const { return seatId == m_seat[0] ? 0 : seatId == m_seat[1] ? 1 : -1; }

void MatchRecorder::observe(int stageBefore)
{
    RFBGameStateClass& game = *m_room.getCurrentGameState();
    const int stage = game.getGameStage();
    if (stage == STAGE_NEW_GAME && stageBefore != STAGE_NEW_GAME)
        m_gameCounted = false;
    // The cut chose a dealer; the match decides instead, so that each side deals first in turn.
    if (stageBefore == STAGE_CUT_DONE && stage == STAGE_DEAL)
        game.setCribberId_(m_seat[static_cast<std::size_t>(m_gamesStarted++ % 2)]);
    if (stageBefore == STAGE_DEAL && stage == STAGE_DISCARD)
        ++m_totals.deals;

    for (const RFBHandClass& line : game.scoreHands) {
        const int side = sideOf(line.id);
        if (side < 0)
            continue;
        SideTotals& t = m_totals.side[static_cast<std::size_t>(side)];
        // Heels are told by their text, so they are tested first; the rest go by the stage before
        // the call. A show's points arrive with the call that enters it, hence the crib is filed
        // under the dealer's hand show.
        if (line.textId == TEXT_HEELS)
            t.heels += line.score;
        else if (stageBefore == STAGE_PEGGING || stageBefore == STAGE_COUNT_OVER)
            t.pegging += line.score;
        else if (stageBefore == STAGE_PEGGING_DONE || stageBefore == STAGE_SHOW_HAND)
            t.hand += line.score;
        else if (stageBefore == STAGE_SHOW_CRIBBER_HAND)
            t.crib += line.score;
    }

    // The flag lets a game count once while the room stays in its game-over stages; the next new
    // game clears it.
    if (isGameOver(stage) && !m_gameCounted) {
        m_gameCounted = true;
        ++m_totals.games;
        const RFBHandClass* a = game.getHandByID(m_seat[0]);
        const RFBHandClass* b = game.getHandByID(m_seat[1]);
        // If a seat is gone by now, the game still counts but neither side gets the win.
        if (a && b) {
            const int winner = a->score > b->score ? 0 : 1;
            const int loserScore = winner == 0 ? b->score : a->score;
            ++m_totals.side[static_cast<std::size_t>(winner)].wins;
            if (loserScore < kSkunkLine)
                ++m_totals.side[static_cast<std::size_t>(winner)].skunks;
        }
    }
}
