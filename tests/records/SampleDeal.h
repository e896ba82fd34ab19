#pragma once

#include "records/DealRecord.h"

// A whole deal as a game could have played it: dealer seat 1, his heels not among its points.
inline DealRecord sampleDeal(int number = 3)
{
    DealRecord deal;
    deal.dealNumber = number;
    deal.dealerSeat = 1;
    deal.dealt = {std::vector<int>{1, 5, 18, 30, 44, 52}, std::vector<int>{2, 11, 24, 37, 40, 13}};
    deal.crib = {1, 5, 2, 11};
    deal.starterId = 50;
    deal.pegging = {{0, 18}, {1, 24}, {0, 30}, {1, 37}, {0, 44}, {1, 40}, {0, 52}, {1, 13}};
    deal.points = {DealPoints{3, 8, 0, 0}, DealPoints{2, 6, 4, 0}};
    deal.scoresAfter = {11, 12};
    return deal;
}
