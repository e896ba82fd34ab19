#pragma once

#include "model/CribValueTable.h"
#include "model/PegValueTable.h"
#include "model/ShowOdds.h"

#include <array>
#include <vector>

// One way to throw two of six cards, with what it is expected to be worth.
struct DiscardChoice {
    std::array<int, 2> thrown{};
    std::array<int, 4> kept{};
    // The kept hand averaged over every start card the thrower cannot see (46 of them).
    double hand = 0;
    // The crib's expected points from the thrown pair: added for one's own crib, taken off for the
    // opponent's.
    double crib = 0;
    // What the kept cards are expected to peg, when the ranking weighs it (the master), else 0.
    double pegging = 0;
    double total = 0;
    // Near the end of a game: the chance that this keep wins at the show, else 0.
    double winChance = 0;
};

// What the thrower knows besides its six cards.
struct DiscardSituation {
    bool dealer = false;
    int myScore = 0;
    int theirScore = 0;
};

// The expert's discard: exact expected hand over the start cards plus the crib table's figure.
// Near the end of a game, where a seat can count out at the show, the keep most likely to get there
// goes first.
class ExpertDiscard {
public:
    // All 15 ways for six distinct card ids, best first; ties keep the order of the ways. With a
    // pegging table, what the kept cards peg counts in the total too.
    static std::vector<DiscardChoice> rank(const std::array<int, 6>& cards, const DiscardSituation& situation,
                                           const CribValueTable& table = CribValueTable::shipped(),
                                           const ShowOdds& odds = ShowOdds::shipped(),
                                           const PegValueTable* pegging = nullptr);
    // The kept four averaged over every start card that is not among the six.
    static double expectedHand(const std::array<int, 4>& kept, const std::array<int, 2>& thrown);
    // The 15 ways in the order the computer players try them, keeping the dealt order inside each.
    static std::vector<DiscardChoice> ways(const std::array<int, 6>& cards);
};
