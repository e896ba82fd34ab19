/*
 * Computes a player's new rating, deviation and volatility from one period's games. update moves
 * the figures to Glicko-2's internal scale, sums what the games say, has newVolatility solve for
 * the volatility, and then derives the deviation and the rating from it in that order. Nothing is
 * kept between calls.
 */
#include "records/Glicko2.h"

#include <cmath>
#include <numbers>

namespace {

// The factor between the Glicko scale and Glicko-2's own.
constexpr double kScale = 173.7178;
// When the volatility's iteration stops.
constexpr double kEpsilon = 0.000001;

// Weighs a game by how certain the opponent's rating is: 1 at phi 0, about 0.67 at the starting
// deviation of 350 (phi about 2.01).
double g(double phi)
{
    return 1.0 / std::sqrt(1.0 + 3.0 * phi * phi / (std::numbers::pi * std::numbers::pi));
}

// Equal ratings give 0.5 whatever the deviation; an uncertain opponent pulls other results towards
// 0.5.
double expected(double mu, double muOpponent, double phiOpponent)
{
    return 1.0 / (1.0 + std::exp(-g(phiOpponent) * (mu - muOpponent)));
}

// The new volatility: the root of f by the Illinois algorithm (step 5 of the example).
double newVolatility(double phi, double sigma, double delta, double v, double tau)
{
    // The search runs over x = ln(sigma²), which keeps the volatility positive; the exp(upper / 2)
    // at the end turns x back into sigma.
    const double a = std::log(sigma * sigma);
    auto f = [&](double x) {
        const double ex = std::exp(x);
        const double d = phi * phi + v + ex;
        return ex * (delta * delta - phi * phi - v - ex) / (2.0 * d * d) - (x - a) / (tau * tau);
    };
    double upper = a;
    double lower = 0.0;
    // Both branches choose `lower` so that f has opposite signs at the two ends, which the
    // iteration needs. Without a large surprise in the results, the end is sought below `a` in
    // steps of tau.
    if (delta * delta > phi * phi + v) {
        lower = std::log(delta * delta - phi * phi - v);
    } else {
        int k = 1;
        while (f(a - k * tau) < 0.0) {
            ++k;
        }
        lower = a - k * tau;
    }
    double fUpper = f(upper);
    double fLower = f(lower);
    while (std::fabs(lower - upper) > kEpsilon) {
        const double c = upper + (upper - lower) * fUpper / (fLower - fUpper);
        const double fc = f(c);
        // A sign change between c and `lower` makes the old `lower` the other end. Otherwise
        // `upper` stays and its f value is halved, so that one end cannot hold its place and slow
        // the convergence.
        if (fc * fLower <= 0.0) {
            upper = lower;
            fUpper = fLower;
        } else {
            fUpper /= 2.0;
        }
        lower = c;
        fLower = fc;
    }
    return std::exp(upper / 2.0);
}

} // namespace

Glicko2Rating Glicko2::update(const Glicko2Rating& player, std::span<const Glicko2Game> games, double tau)
{
    const double mu = (player.rating - Glicko2Rating::kStartRating) / kScale;
    const double phi = player.deviation / kScale;
    if (games.empty()) {
        // With the starting values the deviation goes from 350 to about 350.2; rating and
        // volatility stay.
        return {player.rating, std::sqrt(phi * phi + player.volatility * player.volatility) * kScale,
                player.volatility};
    }
    double inverseV = 0.0;
    double improvement = 0.0;
    for (const Glicko2Game& game : games) {
        const double muJ = (game.opponent.rating - Glicko2Rating::kStartRating) / kScale;
        const double phiJ = game.opponent.deviation / kScale;
        const double e = expected(mu, muJ, phiJ);
        inverseV += g(phiJ) * g(phiJ) * e * (1.0 - e);
        improvement += g(phiJ) * (game.score - e);
    }
    // v is the variance of the rating as estimated from the games alone, and delta the improvement
    // they suggest.
    const double v = 1.0 / inverseV;
    const double delta = v * improvement;
    const double sigma = newVolatility(phi, player.volatility, delta, v, tau);
    // The deviation first widens by the new volatility, then shrinks by the information in the
    // games.
    const double phiStar = std::sqrt(phi * phi + sigma * sigma);
    const double phiNew = 1.0 / std::sqrt(1.0 / (phiStar * phiStar) + 1.0 / v);
    // Uses the plain sum `improvement`, not delta, which already carries the factor v.
    const double muNew = mu + phiNew * phiNew * improvement;
    return {muNew * kScale + Glicko2Rating::kStartRating, phiNew * kScale, sigma};
}
