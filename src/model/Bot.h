#pragma once

#include "model/BotLevel.h"
#include "model/CribbageGameState.h"

#include <string>
#include <vector>
#include <utility>

// A computer seat. It plays the cut, the discard and the pegging by itself; the room offers it a
// move on its periodic check.
class Bot {
public:
    Bot() = default;
    Bot(int botId, std::string botName, BotLevel botLevel = BotLevel::NORMAL)
        : id(botId), name(std::move(botName)), level(botLevel)
    {
    }

    // Plays whatever the stage asks of this seat; non-zero when it moved a card.
    static int playturn(CribbageGameState& game, int botId);
    // The same at the given level.
    static int playturn(CribbageGameState& game, int botId, BotLevel level);
    // Puts two of six cards into the crib, keeping the four that score best (from level 2 on).
    static int throwOnCrib(CribbageGameState& game, int botId, int level);
    // Finishes a discard for a seat that has not made it in time, as a computer seat would: two
    // of six cards, or the last one of five so the four kept weigh most. 1 when cards moved.
    static int finishDiscard(CribbageGameState& game, int seatId);
    // Lays one card on the table pile: 1 when it laid one, 0 when no card fits the count.
    static int throwOnTable(CribbageGameState& game, int botId, int level);
    // The card throwOnTable would lay from this hand on this pile (card ids, the top card last),
    // or 0, without a game to lay it in.
    static int cardToLay(const std::vector<int>& hand, const std::vector<int>& pile, int level);
    // What the discard weighs four kept cards at: fifteens, pairs, runs and a crib's flush, with no
    // start card (from level 2 on; 0 below).
    static int keptWeight(const RFBHandClass& kept, int level);

    int id = 0;
    std::string name;
    BotLevel level = BotLevel::NORMAL;
    // The picture its seat shows; 0 until the room gives it one.
    int profilePicId = 0;
};
