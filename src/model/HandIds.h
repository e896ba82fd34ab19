#pragma once

// The fixed ids of the four piles of a game. Seats carry their client id or a bot id instead.
constexpr int HAND_DECK = -10;
constexpr int HAND_TABLE = -9;
constexpr int HAND_CRIB = -8;
constexpr int HAND_WASTE = -7;
