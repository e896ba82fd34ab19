#pragma once

#include <string>

// Text ids of score lines and seat statuses. Readers put a line's points in place of the "%d".
enum GameTextId {
    TEXT_NONE = 0,
    TEXT_FIFTEEN = 1,
    TEXT_THIRTY_ONE = 2,
    TEXT_DOUBLE_ROYAL_PAIR = 3,
    TEXT_ROYAL_PAIR = 4,
    TEXT_PAIR = 5,
    TEXT_RUN = 6,
    TEXT_LAST_CARD = 7,
    TEXT_FLUSH_FOUR = 8,
    TEXT_FLUSH_FIVE = 9,
    TEXT_SEQUENCE = 10,
    TEXT_NOB = 11,
    TEXT_HEELS = 12,
    TEXT_GO = 13,
    TEXT_GAME_OVER = 14,
};

class GameText {
public:
    // The text of an id; the empty text for any id not listed above. A run is called a run
    // whether it is pegged or shown.
    static std::string getTextForID(int id);
    // What the last-card point of a count is called when the pegging goes on after it: the point
    // for a go. The last card of all the pegging keeps the text of TEXT_LAST_CARD.
    static std::string getGoPointText();
};
