#pragma once

#include "model/PeggingView.h"
#include "model/ShowOdds.h"

#include <vector>

// How far the search may look and what it keeps in mind.
struct PeggingStyle {
    // Search nodes a decision may use.
    long nodeBudget = 30000;
    // Whether the counts of this deal at which the opponent said go are kept in mind once they are
    // over: it has held nothing since that fitted them.
    bool recallsPasses = false;
    // Whether every figure is the chance of winning the game (WinOdds) rather than points, at any
    // score; otherwise only near the end of a game.
    bool weighsWinning = false;
};

// One card the expert could lay, with what the search expects of it.
struct PeggingOption {
    int card = 0;
    // Expected points of this deal's pegging from here, own minus the opponent's; near the end of
    // a game, the chance of winning it (0-100) instead.
    double value = 0;
};

// The expert's pegging: for each card it may lay, the opponent's replies are weighed by the chance
// that the opponent holds them, given every card seen, and it answers them in turn, as deep as a
// node budget allows; the rest of the deal's pegging once few cards are left. The opponent is taken
// to reply with whatever serves it best among the cards it may hold, so leaving 5 or 21, offering a
// pair or a run to be extended, keeping a card for the last point and playing for 31 all show up
// in the figures. Near the end of a game the figures are chances of winning instead of points.
class ExpertPegging {
public:
    // The expert's budget keeps every decision under a millisecond, the master's under two (on one
    // core of a desktop machine).
    static constexpr PeggingStyle EXPERT{30000, false, false};
    static constexpr PeggingStyle MASTER{60000, true, true};

    // The card to lay, or 0 when none fits the count.
    static int choose(const PeggingView& view, const ShowOdds& odds = ShowOdds::shipped(),
                      const PeggingStyle& style = EXPERT);
    // Every card that fits, best first; cards of one rank appear once, the first of them in hand
    // order.
    static std::vector<PeggingOption> options(const PeggingView& view, const ShowOdds& odds = ShowOdds::shipped(),
                                              const PeggingStyle& style = EXPERT);
    // How many search nodes the last decision on this thread used.
    static long lastNodes();
};
