#pragma once

#include <span>

// A player's Glicko-2 rating on the familiar scale: rating, rating deviation, volatility.
struct Glicko2Rating {
    static constexpr double kStartRating = 1500.0;
    static constexpr double kStartDeviation = 350.0;
    static constexpr double kStartVolatility = 0.06;

    double rating = kStartRating;
    double deviation = kStartDeviation;
    double volatility = kStartVolatility;
};

// One game of a rating period: the opponent's rating before the period and the score (1 won,
// 0 lost, 0.5 drawn).
struct Glicko2Game {
    Glicko2Rating opponent;
    double score = 0.0;
};

// Glickman's Glicko-2 system ("Example of the Glicko-2 system", 2013): the rating after one rating
// period of games, all against the opponents' ratings as they stood before it. A period without
// games only widens the deviation. `tau` limits how fast the volatility changes.
class Glicko2 {
public:
    static constexpr double kDefaultTau = 0.5;

    static Glicko2Rating update(const Glicko2Rating& player, std::span<const Glicko2Game> games,
                                double tau = kDefaultTau);
};
