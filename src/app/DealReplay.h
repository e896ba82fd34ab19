#pragma once

#include "model/RFBHandClass.h"
#include "records/DealRecord.h"

#include <array>
#include <string>
#include <vector>

// One moment of a deal played again: what lay where and what was scored in that step.
struct ReplayStep {
    enum class Kind { Dealt, Discarded, Starter, Play, ShowHand, ShowCrib };

    Kind kind = Kind::Dealt;
    // What happened, in words ("Computer lays 7 of Hearts: 15").
    std::string caption;
    // Each seat's cards in hand, face up.
    std::array<std::vector<int>, 2> hands;
    // The cards of the count under way.
    std::vector<int> table;
    int count = 0;
    std::vector<int> crib;
    // The crib face up, at its show.
    bool cribShown = false;
    // None (0) before the cut.
    int starterId = 0;
    // What this step scored, as the table's score lines are: `id` is the seat (0 or 1), the
    // cards those that score at a show.
    std::vector<RFBHandClass> lines;
    // The seat whose hand or crib is shown, at a show; -1 otherwise.
    int shownSeat = -1;
    std::array<int, 2> scores{};
};

// A kept deal as the steps of its play, card by card: the deal, the discards, the starter, every
// card pegged with what it scored and the end of each count, then the shows of the two hands and
// the crib with their score lines worked out again by the score calculator. A deal kept in part
// (a game that ended in it) gives the steps it can.
class DealReplay {
public:
    // `names` are the seats' names, seat 0 first.
    static std::vector<ReplayStep> steps(const DealRecord& deal, const std::array<std::string, 2>& names);

    // "7 of Hearts".
    static std::string cardName(int cardId);
    // The text of a score line with its points ("2 for 15").
    static std::string lineText(const RFBHandClass& line);
    // A show's score lines in the order the table counts them: fifteens, flush, pairs, runs, nob.
    static std::vector<RFBHandClass> showLines(const std::vector<int>& four, int starterId, int seat, bool isCrib);
};
