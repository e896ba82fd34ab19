/*
 * Grades a win by the loser's score alone: 60 is Double, 61 and 90 are Single, 91 is None, as is a
 * game without a winner.
 */
#include "records/GameRecord.h"

GameRecord::Skunk GameRecord::skunk() const
{
    if (winnerSeat < 0 || winnerSeat >= kSeats) {
        return Skunk::None;
    }
    const int loser = scores[static_cast<std::size_t>(1 - winnerSeat)];
    if (loser < 61) {
        return Skunk::Double;
    }
    return loser < 91 ? Skunk::Single : Skunk::None;
}
