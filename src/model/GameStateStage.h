#pragma once

// The stages of a table's game, as carried in the game-state record. The gaps are unused values.
// The fixed underlying type keeps any byte read from the wire a valid value.
enum GameStateStage : int {
    STAGE_IDLE = 0,
    STAGE_NEW_GAME = 2,
    STAGE_CUT = 3,
    STAGE_CUT_DONE = 4,
    STAGE_DEAL = 5,
    STAGE_DISCARD = 6,
    STAGE_CRIB_FULL = 7,
    STAGE_START_CARD = 8,
    STAGE_PEGGING = 9,
    STAGE_COUNT_OVER = 10,
    STAGE_PEGGING_DONE = 11,
    STAGE_SHOW_HAND = 14,
    STAGE_SHOW_CRIBBER_HAND = 16,
    STAGE_SHOW_CRIB = 18,
    STAGE_GAME_OVER_PENDING = 19,
    STAGE_GAME_OVER = 20,
    STAGE_OPPONENT_LEFT = 21,
};

// The three shows, of each hand and of the crib, each of which waits for every person's OK.
inline bool isShowStage(GameStateStage stage)
{
    return stage == STAGE_SHOW_HAND || stage == STAGE_SHOW_CRIBBER_HAND || stage == STAGE_SHOW_CRIB;
}
