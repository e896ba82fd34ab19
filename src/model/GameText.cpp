/*
 * Turns a text id into its fixed English wording through one switch, leaving the "%d" for the
 * reader to fill. TEXT_FLUSH_FOUR and TEXT_FLUSH_FIVE share one wording, so an id can't be
 * recovered from its text.
 */
#include "model/GameText.h"

std::string GameText::getTextForID(int id)
{
    switch (id) {
    case TEXT_FIFTEEN: return "%d for 15";
    case TEXT_THIRTY_ONE: return "%d for 31";
    case TEXT_DOUBLE_ROYAL_PAIR: return "%d for Double Royal Pair";
    case TEXT_ROYAL_PAIR: return "%d for Royal Pair";
    case TEXT_PAIR: return "%d for Pair";
    case TEXT_RUN: return "%d for Run";
    case TEXT_LAST_CARD: return "%d for Last Card";
    case TEXT_FLUSH_FOUR: return "%d for Flush";
    case TEXT_FLUSH_FIVE: return "%d for Flush";
    case TEXT_SEQUENCE: return "%d for Run";
    case TEXT_NOB: return "%d for Nob";
    case TEXT_HEELS: return "%d for his heels";
    case TEXT_GO: return "GO";
    case TEXT_GAME_OVER: return "Game Over!";
    default: return "";
    }
}

std::string GameText::getGoPointText()
{
    return "%d for Go";
}
