/*
 * Keeps games, their deals and rating samples in an SQLite database and reads them back. Startup
 * opens the database and brings its schema up to date; if that fails, m_db stays null, writes
 * report failure and reads come back empty. A game is written first, since the row id startGame
 * returns is what saveDeal and updateGame need to find it again. SQLite exceptions end here: a
 * method catches them, logs them through logFailure and returns its failure value, so callers have
 * no exception from the database to handle.
 */
#include "app/AppRecords.h"

#include "engine/Log.h"
#include "records/SchemaMigrations.h"
#include "records/SqliteDatabase.h"
#include "records/SqliteStatement.h"
#include "records/SqliteTransaction.h"

#include <array>
#include <string_view>

namespace {

// Each step takes the schema one version further; a released step never changes.
constexpr std::array<std::string_view, 1> kSchema = {
    "CREATE TABLE games ("
    "  id INTEGER PRIMARY KEY,"
    "  mode INTEGER NOT NULL,"
    "  my_seat INTEGER NOT NULL,"
    "  online INTEGER NOT NULL,"
    "  name0 TEXT NOT NULL, name1 TEXT NOT NULL,"
    "  player0 TEXT NOT NULL, player1 TEXT NOT NULL,"
    "  score0 INTEGER NOT NULL, score1 INTEGER NOT NULL,"
    "  winner_seat INTEGER NOT NULL,"
    "  started INTEGER NOT NULL, ended INTEGER NOT NULL);"
    "CREATE TABLE deals ("
    "  game_id INTEGER NOT NULL REFERENCES games(id) ON DELETE CASCADE,"
    "  deal_number INTEGER NOT NULL,"
    "  dealer_seat INTEGER NOT NULL,"
    "  dealt0 BLOB NOT NULL, dealt1 BLOB NOT NULL, crib BLOB NOT NULL,"
    "  starter INTEGER NOT NULL, pegging BLOB NOT NULL,"
    "  pegging0 INTEGER NOT NULL, hand0 INTEGER NOT NULL, crib0 INTEGER NOT NULL, heels0 INTEGER NOT NULL,"
    "  pegging1 INTEGER NOT NULL, hand1 INTEGER NOT NULL, crib1 INTEGER NOT NULL, heels1 INTEGER NOT NULL,"
    "  score0_after INTEGER NOT NULL, score1_after INTEGER NOT NULL,"
    "  seed BLOB, commitment BLOB,"
    "  PRIMARY KEY (game_id, deal_number));"
    "CREATE TABLE ratings (id INTEGER PRIMARY KEY, at INTEGER NOT NULL, rating REAL NOT NULL);",
};

// The order is a contract with readGames, which fetches by position, from id at 0 to ended at 12.
// A column put in the middle shifts the ones after it, so both must change together.
constexpr const char* kGameColumns =
    "id, mode, my_seat, online, name0, name1, player0, player1, score0, score1, winner_seat, started, ended";

// Bytes that toCards refuses become an empty list, so one damaged blob costs its own cards and not
// the rest of the deal.
std::vector<int> cardsOf(const SqliteStatement& row, int column)
{
    return CardBytes::toCards(row.getBlob(column)).value_or(std::vector<int>{});
}

// NULL in the column means the deal had no such value, which is kept apart from a blob that is
// there but empty.
std::optional<std::vector<std::uint8_t>> optionalBlob(const SqliteStatement& row, int column)
{
    if (row.isNull(column)) {
        return std::nullopt;
    }
    return row.getBlob(column);
}

// The writing half of optionalBlob: no value is stored as NULL, which reads back as no value.
SqliteStatement& bindOptionalBlob(SqliteStatement& statement, int index,
                                  const std::optional<std::vector<std::uint8_t>>& bytes)
{
    return bytes ? statement.bindBlob(index, *bytes) : statement.bindNull(index);
}

}  // namespace

AppRecords::AppRecords(const std::string& path) : m_path(path)
{
    try {
        m_db = std::make_unique<SqliteDatabase>(path);
        // A deal's end must not wait for the disk on the UI thread: in the write-ahead log a commit
        // is then written but not synced, which loses at most the last deals to a power cut, never
        // the file.
        m_db->exec("PRAGMA synchronous=NORMAL");
        migrateSchema(*m_db, kSchema);
    } catch (const std::exception& error) {
        logFailure("opening", error);
        // Dropping the connection is what turns recording off: the methods test m_db before they
        // touch the database.
        m_db.reset();
    }
}

// Defined here because SqliteDatabase is a complete type in this file, which deleting it through a
// unique_ptr requires.
AppRecords::~AppRecords() = default;

// The words in `doing` must run on into the path, as in "writing a game to" followed by the file.
// It only logs; the caller still has to return its own failure value.
void AppRecords::logFailure(const char* doing, const std::exception& error) const
{
    engine::log("records: %s %s failed, nothing is kept: %s", doing, m_path.c_str(), error.what());
}

// Writes the game's own row and not the deals in AppGame. The id in `game` is ignored: the INSERT
// leaves it out, so SQLite assigns one, and that is returned. No value means nothing was stored.
std::optional<long long> AppRecords::startGame(const AppGame& game)
{
    if (!m_db) {
        return std::nullopt;
    }
    try {
        SqliteStatement insert = m_db->prepare(
            "INSERT INTO games (mode, my_seat, online, name0, name1, player0, player1, score0, score1, winner_seat,"
            " started, ended) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const GameRecord& g = game.game;
        // Parameters count from 1, in the order of the column list above. The mode is stored as
        // its enumerator's number, so renumbering GameRecord::Mode would change what rows already
        // on disk mean.
        insert.bind(1, static_cast<int>(g.mode))
            .bind(2, game.mySeat)
            .bind(3, game.online ? 1 : 0)
            .bind(4, g.names[0])
            .bind(5, g.names[1])
            .bind(6, g.playerIds[0])
            .bind(7, g.playerIds[1])
            .bind(8, g.scores[0])
            .bind(9, g.scores[1])
            .bind(10, g.winnerSeat)
            .bind(11, static_cast<long long>(g.started))
            .bind(12, static_cast<long long>(g.ended));
        insert.run();
        // Must be read before another insert on this connection, which would replace it.
        return m_db->lastInsertRowid();
    } catch (const std::exception& error) {
        logFailure("writing a game to", error);
        return std::nullopt;
    }
}

// Rewrites only what can change during play: names, scores, winner and end. Mode, own seat, player
// ids and start stay as startGame wrote them. True means the statement ran, not that a row with
// this id was there.
bool AppRecords::updateGame(long long id, const GameRecord& game)
{
    if (!m_db) {
        return false;
    }
    try {
        SqliteStatement update = m_db->prepare(
            "UPDATE games SET name0 = ?, name1 = ?, score0 = ?, score1 = ?, winner_seat = ?, ended = ? WHERE id = ?");
        update.bind(1, game.names[0])
            .bind(2, game.names[1])
            .bind(3, game.scores[0])
            .bind(4, game.scores[1])
            .bind(5, game.winnerSeat)
            .bind(6, static_cast<long long>(game.ended))
            .bind(7, id);
        update.run();
        return true;
    } catch (const std::exception& error) {
        logFailure("writing a game's end to", error);
        return false;
    }
}

// Stores a deal and the score it led to. The key is the game and the deal number, so saving deal 3
// of a game twice leaves one row, holding the later values.
bool AppRecords::saveDeal(long long gameId, const DealRecord& deal)
{
    if (!m_db) {
        return false;
    }
    try {
        // The deal's row and the game's scores belong together: an exception in either statement
        // skips the commit, so the scores never get ahead of the stored deals.
        SqliteTransaction transaction(*m_db);
        SqliteStatement insert = m_db->prepare(
            "INSERT OR REPLACE INTO deals (game_id, deal_number, dealer_seat, dealt0, dealt1, crib, starter, pegging,"
            " pegging0, hand0, crib0, heels0, pegging1, hand1, crib1, heels1, score0_after, score1_after, seed,"
            " commitment) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insert.bind(1, gameId)
            .bind(2, deal.dealNumber)
            .bind(3, deal.dealerSeat)
            .bindBlob(4, CardBytes::fromCards(deal.dealt[0]))
            .bindBlob(5, CardBytes::fromCards(deal.dealt[1]))
            .bindBlob(6, CardBytes::fromCards(deal.crib))
            .bind(7, deal.starterId)
            .bindBlob(8, CardBytes::fromPegging(deal.pegging));
        for (int seat = 0; seat < DealRecord::kSeats; ++seat) {
            const DealPoints& p = deal.points[static_cast<std::size_t>(seat)];
            // Four points per seat follow the eight parameters above: seat 0 fills 9 to 12 and
            // seat 1 fills 13 to 16, which is why the scores start at 17.
            const int base = 9 + 4 * seat;
            insert.bind(base, p.pegging).bind(base + 1, p.hand).bind(base + 2, p.crib).bind(base + 3, p.heels);
        }
        insert.bind(17, deal.scoresAfter[0]).bind(18, deal.scoresAfter[1]);
        bindOptionalBlob(insert, 19, deal.seed);
        bindOptionalBlob(insert, 20, deal.commitment);
        insert.run();
        // Keeps the game's row at the running score, so a game broken off still shows where it
        // stood: a deal ending 61 to 48 sets score0 to 61 and score1 to 48.
        SqliteStatement scores = m_db->prepare("UPDATE games SET score0 = ?, score1 = ? WHERE id = ?");
        scores.bind(1, deal.scoresAfter[0]).bind(2, deal.scoresAfter[1]).bind(3, gameId);
        scores.run();
        transaction.commit();
        return true;
    } catch (const std::exception& error) {
        logFailure("writing a deal to", error);
        return false;
    }
}

// Samples are only ever added; two with the same time both stay, as the time is not a key.
bool AppRecords::addRating(const RatingSample& sample)
{
    if (!m_db) {
        return false;
    }
    try {
        SqliteStatement insert = m_db->prepare("INSERT INTO ratings (at, rating) VALUES (?, ?)");
        insert.bind(1, static_cast<long long>(sample.at)).bind(2, sample.rating);
        insert.run();
        return true;
    } catch (const std::exception& error) {
        logFailure("writing a rating to", error);
        return false;
    }
}

// Shared by both game lists. `sql` must select kGameColumns in their order and have one parameter,
// the row limit. The deals of the games are left empty here.
std::vector<AppGame> AppRecords::readGames(const char* sql, int limit)
{
    std::vector<AppGame> games;
    if (!m_db) {
        return games;
    }
    try {
        SqliteStatement query = m_db->prepare(sql);
        query.bind(1, limit);
        while (query.step()) {
            AppGame game;
            game.id = query.getInt64(0);
            // A stored number other than Computer's reads as People, and a seat other than 1 reads
            // as 0, so mySeat can always index the two-entry arrays. The winner's seat is passed
            // on as stored.
            game.game.mode = query.getInt(1) == static_cast<int>(GameRecord::Mode::Computer) ? GameRecord::Mode::Computer
                                                                                            : GameRecord::Mode::People;
            game.mySeat = query.getInt(2) == 1 ? 1 : 0;
            game.online = query.getInt(3) != 0;
            game.game.names = {query.getText(4), query.getText(5)};
            game.game.playerIds = {query.getText(6), query.getText(7)};
            game.game.scores = {query.getInt(8), query.getInt(9)};
            game.game.winnerSeat = query.getInt(10);
            game.game.started = static_cast<std::time_t>(query.getInt64(11));
            game.game.ended = static_cast<std::time_t>(query.getInt64(12));
            games.push_back(std::move(game));
        }
    } catch (const std::exception& error) {
        logFailure("reading the games of", error);
        // A failure halfway gives no games at all, so a caller never takes part of the list for
        // the whole.
        games.clear();
    }
    return games;
}

// Newest first, because ids grow with each game started. The limit counts games, so 20 gives at
// most the last 20.
std::vector<AppGame> AppRecords::recentGames(int limit)
{
    const std::string sql = std::string("SELECT ") + kGameColumns + " FROM games ORDER BY id DESC LIMIT ?";
    return readGames(sql.c_str(), limit);
}

std::vector<AppGame> AppRecords::allGamesWithDeals()
{
    const std::string sql = std::string("SELECT ") + kGameColumns + " FROM games ORDER BY id LIMIT ?";
    // SQLite reads a negative LIMIT as no limit, so -1 fetches every game, oldest first.
    std::vector<AppGame> games = readGames(sql.c_str(), -1);
    for (AppGame& game : games) {
        // One query per game. If it fails, that game stays in the list with no deals.
        game.deals = dealsOf(game.id);
    }
    return games;
}

// Deals come in the order they were played. An empty list can mean no deals yet, an unknown game,
// no database or a failed read; only the log tells a failure apart.
std::vector<DealRecord> AppRecords::dealsOf(long long gameId)
{
    std::vector<DealRecord> deals;
    if (!m_db) {
        return deals;
    }
    try {
        SqliteStatement query = m_db->prepare(
            "SELECT deal_number, dealer_seat, dealt0, dealt1, crib, starter, pegging, pegging0, hand0, crib0, heels0,"
            " pegging1, hand1, crib1, heels1, score0_after, score1_after, seed, commitment FROM deals"
            " WHERE game_id = ? ORDER BY deal_number");
        query.bind(1, gameId);
        while (query.step()) {
            DealRecord deal;
            deal.dealNumber = query.getInt(0);
            deal.dealerSeat = query.getInt(1);
            deal.dealt = {cardsOf(query, 2), cardsOf(query, 3)};
            deal.crib = cardsOf(query, 4);
            deal.starterId = query.getInt(5);
            deal.pegging = CardBytes::toPegging(query.getBlob(6)).value_or(std::vector<PeggingPlay>{});
            for (int seat = 0; seat < DealRecord::kSeats; ++seat) {
                // The same layout as in saveDeal but two lower, since columns count from 0 and
                // game_id is not selected: seat 0 reads 7 to 10, seat 1 reads 11 to 14, and the
                // scores follow at 15.
                const int base = 7 + 4 * seat;
                deal.points[static_cast<std::size_t>(seat)] = {query.getInt(base), query.getInt(base + 1),
                                                               query.getInt(base + 2), query.getInt(base + 3)};
            }
            deal.scoresAfter = {query.getInt(15), query.getInt(16)};
            deal.seed = optionalBlob(query, 17);
            deal.commitment = optionalBlob(query, 18);
            deals.push_back(std::move(deal));
        }
    } catch (const std::exception& error) {
        logFailure("reading the deals of", error);
        deals.clear();
    }
    return deals;
}

// Games first, deals second. Zeros also stand for a missing database or a failed query.
std::pair<long long, long long> AppRecords::counts()
{
    if (!m_db) {
        return {0, 0};
    }
    try {
        SqliteStatement query = m_db->prepare("SELECT (SELECT count(*) FROM games), (SELECT count(*) FROM deals)");
        // A SELECT of two counts gives exactly one row, even with empty tables, so the result of
        // the step needs no test.
        query.step();
        return {query.getInt64(0), query.getInt64(1)};
    } catch (const std::exception& error) {
        logFailure("counting the records of", error);
        return {0, 0};
    }
}

std::vector<RatingSample> AppRecords::ratings()
{
    std::vector<RatingSample> samples;
    if (!m_db) {
        return samples;
    }
    try {
        // Ordered by id, the order of adding, so a device clock set back does not reshuffle the
        // samples.
        SqliteStatement query = m_db->prepare("SELECT at, rating FROM ratings ORDER BY id");
        while (query.step()) {
            samples.push_back({static_cast<std::time_t>(query.getInt64(0)), query.getDouble(1)});
        }
    } catch (const std::exception& error) {
        logFailure("reading the ratings of", error);
        samples.clear();
    }
    return samples;
}
