/*
 * Boils the recorded games down to totals, averages and chart series in one pass, then adds the
 * ratings. Point sums are gathered over every deal and divided by the number of deals at the end.
 * winRate() later reads the results that pass left behind, newest at the back.
 */
#include "app/PlayerStatistics.h"

#include <algorithm>

PlayerStatistics PlayerStatistics::from(const std::vector<AppGame>& games, const std::vector<RatingSample>& ratings)
{
    PlayerStatistics stats;
    long pegging = 0;
    long hand = 0;
    long crib = 0;
    for (const AppGame& game : games) {
        const auto me = static_cast<std::size_t>(game.mySeat);
        if (game.finished()) {
            ++stats.games;
            stats.results.push_back(game.won());
            if (game.won()) {
                ++stats.wins;
            }
            if (game.game.skunk() != GameRecord::Skunk::None) {
                ++(game.won() ? stats.skunksGiven : stats.skunksTaken);
            }
        }
        long gamePoints = 0;
        for (const DealRecord& deal : game.deals) {
            const DealPoints& mine = deal.points[me];
            pegging += mine.pegging;
            hand += mine.hand;
            crib += mine.crib;
            gamePoints += mine.total();
            ++stats.deals;
            // Strictly greater, so of two hands worth 12 the earlier one stays. A hand without
            // four kept cards or a starter is passed over, whatever its points.
            if (!stats.bestHand || mine.hand > stats.bestHand->points) {
                const std::vector<int> kept = deal.keptBy(game.mySeat);
                if (kept.size() == 4 && deal.starterId != 0) {
                    stats.bestHand = BestHand{mine.hand, kept, deal.starterId};
                }
            }
        }
        // Unfinished games get a chart point too; the check keeps a game without deals from
        // dividing by zero.
        if (!game.deals.empty()) {
            stats.pointsPerDealByGame.push_back(static_cast<float>(gamePoints) / static_cast<float>(game.deals.size()));
        }
    }
    if (stats.deals > 0) {
        const double deals = stats.deals;
        stats.pegging = static_cast<double>(pegging) / deals;
        stats.hand = static_cast<double>(hand) / deals;
        stats.crib = static_cast<double>(crib) / deals;
    }
    for (const RatingSample& sample : ratings) {
        stats.ratingHistory.push_back(static_cast<float>(sample.rating));
    }
    return stats;
}

std::optional<double> PlayerStatistics::winRate(int count) const
{
    if (results.empty()) {
        return std::nullopt;
    }
    // The count is raised to at least 1 before the cast, since a negative one would become huge.
    // With 7 results and a count of 5, the last 5 are read, and 3 wins give 0.6.
    const std::size_t n = std::min(results.size(), static_cast<std::size_t>(std::max(1, count)));
    const long won = std::count(results.end() - static_cast<std::ptrdiff_t>(n), results.end(), true);
    return static_cast<double>(won) / static_cast<double>(n);
}
