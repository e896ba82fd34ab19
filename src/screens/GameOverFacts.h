#pragma once

#include <string>

// What the game-over screen says of a game just ended: who won, the final score and margin, a
// skunk (the loser short of 91) or a double skunk (short of 61), and the games each has won at
// this table so far.
struct GameOverFacts {
    enum class Skunk { None, Single, Double };

    // Scores as they ended; a tie (which the game's end at 121 never leaves) counts as the
    // player's win. `gamesMine` and `gamesTheirs` include this game.
    static GameOverFacts from(int myScore, int theirScore, const std::string& theirName, int gamesMine, int gamesTheirs);

    bool won = false;
    int winnerScore = 0;
    int loserScore = 0;
    Skunk skunk = Skunk::None;
    std::string theirName;
    int gamesMine = 0;
    int gamesTheirs = 0;

    int margin() const { return winnerScore - loserScore; }
    // "You Win" or "You Lost".
    std::string title() const;
    // Lines such as "You won 121 to 87, by 34 points.", "A skunk!" and "Games at this table: you 2,
    // Bob 1" (the last only once a second game has ended here).
    std::string message() const;
};
