#pragma once

#include "app/AppRecords.h"

#include <optional>
#include <vector>

// The player's figures, worked out from the app's records: games, wins, skunks each way, win rates
// over the latest games, points a deal by where they were made, the best hand, and the series the
// charts draw. Games left half way count for their deals but not as games.
struct PlayerStatistics {
    // The best hand shown: its points, its four cards and the starter.
    struct BestHand {
        int points = 0;
        std::vector<int> cards;
        int starterId = 0;
    };

    // `games` oldest first, with their deals; `ratings` oldest first.
    static PlayerStatistics from(const std::vector<AppGame>& games, const std::vector<RatingSample>& ratings);

    // Won games among the latest `count` finished ones (all of them when there are fewer), as a
    // share 0-1; none before the first finished game.
    std::optional<double> winRate(int count) const;

    int games = 0;
    int wins = 0;
    // Games the player won with the other below 91 (double skunks too), and lost below 91.
    int skunksGiven = 0;
    int skunksTaken = 0;
    int deals = 0;
    // The player's points a deal (every deal it played, whoever dealt).
    double pegging = 0.0;
    double hand = 0.0;
    double crib = 0.0;
    std::optional<BestHand> bestHand;
    // Won (true) or lost, finished games oldest first.
    std::vector<bool> results;
    // The chart of points a deal: the player's average in each game with deals, oldest first.
    std::vector<float> pointsPerDealByGame;
    // The chart of the rating: each rating a server gave, oldest first.
    std::vector<float> ratingHistory;
};
