/*
 * Scores the newest card by looking back from the end of the pile: fifteen, the longest set of
 * equal ranks and the longest run are added together.
 */
#include "model/PileScore.h"

int pileScore(const std::int8_t* ranks, int n, int count)
{
    int points = count == 15 ? 2 : 0;
    const int r = ranks[n - 1];
    if (n >= 4 && ranks[n - 2] == r && ranks[n - 3] == r && ranks[n - 4] == r)
        points += 12;
    else if (n >= 3 && ranks[n - 2] == r && ranks[n - 3] == r)
        points += 6;
    else if (n >= 2 && ranks[n - 2] == r)
        points += 2;
    // Grow the window back from the new card; a repeated rank ends every longer run.
    unsigned seen = 0;
    int low = 14;
    int high = 0;
    int run = 0;
    for (int len = 1; len <= n; ++len) {
        const int x = ranks[n - len];
        const unsigned bit = 1u << x;
        if (seen & bit)
            break;
        seen |= bit;
        low = x < low ? x : low;
        high = x > high ? x : high;
        // A window that fails doesn't end the search: with 5, 3, 6, 4 the last three cards leave a
        // gap, but all four make a run of 4.
        if (len >= 3 && high - low == len - 1)
            run = len;
    }
    return points + run;
}
