#pragma once

#include <cstdint>

// Points for the card just laid on a count, by ranks (1-13), the new card last: fifteen, pairs and
// runs at the end of the pile, as ScoreCalculator::scoreOnTable counts them. count is the sum after
// the card.
int pileScore(const std::int8_t* ranks, int n, int count);
