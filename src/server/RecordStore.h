#pragma once

#include "net/RfbMessage.h"
#include "records/DealRecord.h"
#include "records/GameRecord.h"
#include "records/Glicko2.h"
#include "records/SqliteDatabase.h"

#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The server's records in one SQLite file: players by public id, games, and the deals of games
// between people. Opening brings the schema up to date. Used by one thread at a time (the
// records' writer); every call throws SqliteError when SQLite refuses it, and the caller's
// transaction (SqliteTransaction on db()) decides what is kept.
class RecordStore {
public:
    // Opens or creates the file; throws SqliteError for a file that is not a database, cannot be
    // written, or has a newer schema than this program.
    explicit RecordStore(const std::string& path);

    // The steps of the schema, version by version (SchemaMigrations.h).
    static std::span<const std::string_view> migrations();
    static int schemaVersion() { return static_cast<int>(migrations().size()); }

    // Adds the player, or brings the name and picture up to date.
    void knowPlayer(const std::string& publicId, const std::string& name, int picture, std::time_t now);
    // The game's row, made once for its uid; its number (the row id).
    long long startGame(const std::string& uid, const GameRecord& game);
    // The number of the game with `uid`, if it is kept.
    std::optional<long long> gameNumber(const std::string& uid);
    // One deal of a game; a deal written twice keeps the first. True when it was written now.
    bool writeDeal(long long gameNumber, const DealRecord& deal, std::time_t ended);
    // The game's end; with `rate`, the two players' Glicko-2 ratings move by its result, once. A
    // player the game's row lacks (their key came after it began) is filled in from `game`.
    void endGame(long long gameNumber, const GameRecord& game, bool rate);

    std::optional<DealRecord> readDeal(long long gameNumber, int dealNumber);
    std::optional<GameRecord> readGame(long long gameNumber);
    std::optional<Glicko2Rating> rating(const std::string& publicId);
    // The best `limit` players with a rated game, and `publicId`'s own entry (rank 0 without one).
    RfbLeaderboardMsg leaderboard(const std::string& publicId, int limit = rfbMaxLeaderboardEntries);

    SqliteDatabase& db() { return m_db; }

private:
    std::optional<long long> playerRow(const std::string& publicId);

    SqliteDatabase m_db;
};
