#pragma once

#include <array>
#include <ctime>
#include <string>

// How one game ended, as the server and the app keep it. Seats are 0 and 1 in the game's order.
struct GameRecord {
    static constexpr int kSeats = 2;

    enum class Mode { People = 0, Computer = 1 };
    // Skunked: the loser ended below 91; double: below 61.
    enum class Skunk { None = 0, Single = 1, Double = 2 };

    Mode mode = Mode::People;
    // A player's public id (the hex text of its key), empty for the computer or a person without one.
    std::array<std::string, kSeats> playerIds;
    std::array<std::string, kSeats> names;
    std::array<int, kSeats> scores{};
    // -1 while nobody has won (a game given up by both).
    int winnerSeat = -1;
    std::time_t started = 0;
    std::time_t ended = 0;

    // The skunk the scores show, from the loser's score.
    Skunk skunk() const;
    bool operator==(const GameRecord&) const = default;
};
