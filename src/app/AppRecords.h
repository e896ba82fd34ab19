#pragma once

#include "records/DealRecord.h"
#include "records/GameRecord.h"

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SqliteDatabase;

// One game as the app keeps it: the game's record, which seat was the player's, whether it was
// played on the online server, and its deals once they are asked for.
struct AppGame {
    long long id = 0;
    GameRecord game;
    int mySeat = 0;
    bool online = false;
    std::vector<DealRecord> deals;

    // Finished with a winner, not left half way.
    bool finished() const { return game.winnerSeat >= 0; }
    bool won() const { return game.winnerSeat == mySeat; }
};

// The player's rating as a server gave it, at one moment.
struct RatingSample {
    std::time_t at = 0;
    double rating = 0.0;
};

// The app's own records: every game the player sat at, deal by deal, in one SQLite file of the
// app's data folder, so that a player without a network still has a history. Writes are one short
// transaction each, without a wait for the disk (the write-ahead log is made durable at its
// checkpoints), so that a deal's end costs the frame it happens in well under a millisecond. A
// file that cannot be opened or written leaves the store closed: the app plays on and keeps nothing,
// with one log line. UI thread only.
class AppRecords {
public:
    // The file's name in the app's data folder.
    static constexpr const char* kFileName = "records.sqlite";

    // Opens (creating) the file at `path` and brings its schema up to date.
    explicit AppRecords(const std::string& path);
    ~AppRecords();
    AppRecords(const AppRecords&) = delete;
    AppRecords& operator=(const AppRecords&) = delete;

    bool isOpen() const { return m_db != nullptr; }
    const std::string& path() const { return m_path; }

    // A new game, not yet won: its id, or none when nothing could be written.
    std::optional<long long> startGame(const AppGame& game);
    // The game's names, scores, winner and end, as they stand now.
    bool updateGame(long long id, const GameRecord& game);
    // One finished deal of the game, written whole or not at all.
    bool saveDeal(long long gameId, const DealRecord& deal);
    bool addRating(const RatingSample& sample);

    // The latest `limit` games, newest first, without their deals.
    std::vector<AppGame> recentGames(int limit);
    // Every game, oldest first, each with its deals in order.
    std::vector<AppGame> allGamesWithDeals();
    std::vector<DealRecord> dealsOf(long long gameId);
    // Oldest first.
    std::vector<RatingSample> ratings();
    // How many games and deals are kept.
    std::pair<long long, long long> counts();

private:
    // Logs what SQLite refused; the store stays usable for the next call.
    void logFailure(const char* doing, const std::exception& error) const;
    std::vector<AppGame> readGames(const char* sql, int limit);

    std::string m_path;
    std::unique_ptr<SqliteDatabase> m_db;
};
