#pragma once

#include "model/RFBHandClass.h"

#include <vector>

// Cribbage scoring. Every scorer returns its score lines (each carrying the scoring seat's id, a
// GameText id, the points and, for a show, the cards that make them) and sets *total to the sum of
// its category. A show hand is scored as the four cards followed by the start card.
class ScoreCalculator {
public:
    static std::vector<RFBHandClass> getScoresFor15(const RFBHandClass& hand, int seatId, int* total);
    static std::vector<RFBHandClass> calculateScoreForPairs(const RFBHandClass& hand, int seatId, int* total);
    static std::vector<RFBHandClass> calculateScoreForSequences(const RFBHandClass& hand, int seatId, int* total);
    // A crib scores only a five-card flush; a hand also scores four of the first four's suit.
    static std::vector<RFBHandClass> calculateScoreForFlush(const RFBHandClass& hand, int seatId, int* total, bool isCrib);
    static std::vector<RFBHandClass> calculateScoreForTheNob(const RFBHandClass& hand, int seatId, int* total);
    // The card just laid, the last card of the table pile.
    static std::vector<RFBHandClass> scoreOnTable(const RFBHandClass& table, int seatId, int* total);
    // The end of a count: 2 for 31, otherwise 1 for the last card.
    static std::vector<RFBHandClass> scoreForLastCard(const RFBHandClass& table, int seatId, int* total);
};
