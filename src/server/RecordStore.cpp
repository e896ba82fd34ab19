/*
 * Keeps players, games and deals in SQLite tables and turns their rows back into records, ratings
 * and a leaderboard. A game's life runs through its row: startGame makes it, writeDeal hangs deals
 * on its number, and endGame closes it and, when asked, moves both players' ratings. Repeats are
 * harmless, because the unique keys and the ended column let the first write win. No method opens
 * a transaction, so a caller that needs several steps to stand or fall together has to wrap them
 * itself.
 */
#include "server/RecordStore.h"

#include "records/SchemaMigrations.h"
#include "records/SqliteStatement.h"
#include "records/SqliteTransaction.h"

#include <cmath>
#include <vector>

namespace {

// The position in the array is the version: the first step makes version 1, the second builds on
// its tables to make version 2. New steps go at the end. An edit to an existing step would not
// reach a database that has already taken it, and schemaVersion() counts the entries.
constexpr std::string_view kSchema[] = {
    // 1: players, games and deals.
    R"sql(
CREATE TABLE players(
    id INTEGER PRIMARY KEY,
    public_id TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    picture INTEGER NOT NULL,
    rating REAL NOT NULL DEFAULT 1500,
    deviation REAL NOT NULL DEFAULT 350,
    volatility REAL NOT NULL DEFAULT 0.06,
    rated_games INTEGER NOT NULL DEFAULT 0,
    rated_wins INTEGER NOT NULL DEFAULT 0,
    created INTEGER NOT NULL);
CREATE TABLE games(
    id INTEGER PRIMARY KEY,
    uid TEXT NOT NULL UNIQUE,
    mode INTEGER NOT NULL,
    player0 INTEGER REFERENCES players(id),
    player1 INTEGER REFERENCES players(id),
    name0 TEXT NOT NULL,
    name1 TEXT NOT NULL,
    winner INTEGER,
    score0 INTEGER,
    score1 INTEGER,
    skunk INTEGER,
    rated INTEGER NOT NULL DEFAULT 0,
    started INTEGER NOT NULL,
    ended INTEGER);
CREATE INDEX games_by_player0 ON games(player0);
CREATE INDEX games_by_player1 ON games(player1);
CREATE TABLE deals(
    game_id INTEGER NOT NULL REFERENCES games(id),
    deal_number INTEGER NOT NULL,
    dealer INTEGER NOT NULL,
    dealt0 BLOB NOT NULL,
    dealt1 BLOB NOT NULL,
    crib BLOB NOT NULL,
    starter INTEGER NOT NULL,
    pegging BLOB NOT NULL,
    pegging0 INTEGER NOT NULL, hand0 INTEGER NOT NULL, crib0 INTEGER NOT NULL, heels0 INTEGER NOT NULL,
    pegging1 INTEGER NOT NULL, hand1 INTEGER NOT NULL, crib1 INTEGER NOT NULL, heels1 INTEGER NOT NULL,
    score0 INTEGER NOT NULL,
    score1 INTEGER NOT NULL,
    ended INTEGER NOT NULL,
    PRIMARY KEY(game_id, deal_number));
)sql",
    // 2: room for checkable deals (the deck's seed and the commitment shown before the cut), and
    // the leaderboard's order.
    R"sql(
ALTER TABLE deals ADD COLUMN seed BLOB;
ALTER TABLE deals ADD COLUMN commitment BLOB;
CREATE INDEX players_by_rating ON players(rating DESC, id) WHERE rated_games > 0;
)sql",
};

// Keeps NULL apart from an empty blob: NULL means the value was not stored, while a blob of length
// zero comes back as an empty vector.
std::optional<std::vector<std::uint8_t>> optionalBlob(const SqliteStatement& row, int column)
{
    if (row.isNull(column)) {
        return std::nullopt;
    }
    return row.getBlob(column);
}

// Rounds to the nearest whole number with halves away from zero, so 1500.5 shows as 1501. Only for
// display: the stored ratings keep their fractions.
int rounded(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

std::span<const std::string_view> RecordStore::migrations()
{
    return kSchema;
}

RecordStore::RecordStore(const std::string& path) : m_db(path)
{
    // The database has to be open before this runs, which the initialiser list ensures. The
    // prepared statements below rely on the newest columns, so nothing may use the store before
    // the steps are done.
    migrateSchema(m_db, migrations());
}

std::optional<long long> RecordStore::playerRow(const std::string& publicId)
{
    // An empty id stands for a seat without a proven key. It gives no row, and startGame then
    // leaves that seat's player column unset.
    if (publicId.empty()) {
        return std::nullopt;
    }
    SqliteStatement find = m_db.prepare("SELECT id FROM players WHERE public_id = ?");
    find.bind(1, publicId);
    if (!find.step()) {
        return std::nullopt;
    }
    return find.getInt64(0);
}

void RecordStore::knowPlayer(const std::string& publicId, const std::string& name, int picture, std::time_t now)
{
    // A known player keeps the row, so the row id, the time of creation and the rating columns
    // stay as they were; only name and picture change. A new player gets the rating defaults of
    // the schema.
    m_db.prepare("INSERT INTO players(public_id, name, picture, created) VALUES (?, ?, ?, ?) "
                 "ON CONFLICT(public_id) DO UPDATE SET name = excluded.name, picture = excluded.picture")
        .bind(1, publicId)
        .bind(2, name)
        .bind(3, picture)
        .bind(4, static_cast<long long>(now))
        .run();
}

long long RecordStore::startGame(const std::string& uid, const GameRecord& game)
{
    SqliteStatement insert = m_db.prepare(
        "INSERT INTO games(uid, mode, player0, player1, name0, name1, started) VALUES (?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(uid) DO NOTHING");
    insert.bind(1, uid).bind(2, static_cast<int>(game.mode));
    for (int seat = 0; seat < GameRecord::kSeats; ++seat) {
        // Seat 0 fills parameters 3 and 5, seat 1 fills 4 and 6. The names are stored with the
        // game as well, so a later change of a player's name leaves this game's names alone.
        insert.bind(3 + seat, playerRow(game.playerIds[static_cast<std::size_t>(seat)]));
        insert.bind(5 + seat, game.names[static_cast<std::size_t>(seat)]);
    }
    insert.bind(7, static_cast<long long>(game.started));
    insert.run();
    // Looked up by uid instead of taken from the insert, because a uid that was already there
    // inserts nothing and its existing number is the one wanted.
    return gameNumber(uid).value_or(0);
}

std::optional<long long> RecordStore::gameNumber(const std::string& uid)
{
    SqliteStatement find = m_db.prepare("SELECT id FROM games WHERE uid = ?");
    find.bind(1, uid);
    if (!find.step()) {
        return std::nullopt;
    }
    return find.getInt64(0);
}

bool RecordStore::writeDeal(long long gameNumber, const DealRecord& deal, std::time_t ended)
{
    SqliteStatement insert = m_db.prepare(
        "INSERT INTO deals(game_id, deal_number, dealer, dealt0, dealt1, crib, starter, pegging, "
        "pegging0, hand0, crib0, heels0, pegging1, hand1, crib1, heels1, score0, score1, ended, seed, commitment) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(game_id, deal_number) DO NOTHING");
    insert.bind(1, gameNumber).bind(2, deal.dealNumber).bind(3, deal.dealerSeat);
    insert.bindBlob(4, CardBytes::fromCards(deal.dealt[0])).bindBlob(5, CardBytes::fromCards(deal.dealt[1]));
    insert.bindBlob(6, CardBytes::fromCards(deal.crib)).bind(7, deal.starterId);
    insert.bindBlob(8, CardBytes::fromPegging(deal.pegging));
    for (int seat = 0; seat < DealRecord::kSeats; ++seat) {
        const DealPoints& p = deal.points[static_cast<std::size_t>(seat)];
        // Each seat takes four parameters in a row: seat 0 fills 9 to 12, seat 1 fills 13 to 16.
        // This has to follow the column order of the INSERT above.
        insert.bind(9 + 4 * seat, p.pegging).bind(10 + 4 * seat, p.hand).bind(11 + 4 * seat, p.crib);
        insert.bind(12 + 4 * seat, p.heels);
    }
    insert.bind(17, deal.scoresAfter[0]).bind(18, deal.scoresAfter[1]).bind(19, static_cast<long long>(ended));
    // A parameter that is never bound is NULL in SQLite, so a deal without a seed or commitment
    // stores NULL and readDeal gives it back as no value.
    if (deal.seed) {
        insert.bindBlob(20, *deal.seed);
    }
    if (deal.commitment) {
        insert.bindBlob(21, *deal.commitment);
    }
    insert.run();
    // The insert changes one row when the deal is new and none when this game already has a deal
    // with that number.
    return m_db.changes() == 1;
}

void RecordStore::endGame(long long gameNumber, const GameRecord& game, bool rate)
{
    // A player whose key came after the game began is its player all the same.
    SqliteStatement late = m_db.prepare(
        "UPDATE games SET player0 = coalesce(player0, (SELECT id FROM players WHERE public_id = ?)), "
        "player1 = coalesce(player1, (SELECT id FROM players WHERE public_id = ?)) WHERE id = ? AND ended IS NULL");
    // coalesce keeps a player who is already set and only fills a gap. The ended test keeps a
    // finished game's players from changing.
    late.bind(1, game.playerIds[0]).bind(2, game.playerIds[1]).bind(3, gameNumber).run();
    // Has to be read after the update above, so that a player just filled in counts for the
    // rating.
    SqliteStatement already = m_db.prepare("SELECT ended IS NOT NULL, player0, player1 FROM games WHERE id = ?");
    already.bind(1, gameNumber);
    // Stops for an unknown game number and for a game that has already ended. This is what keeps a
    // repeated call from moving the ratings a second time.
    if (!already.step() || already.getInt(0) != 0) {
        return;
    }
    // A rating needs a winner and two different known players. The same player in both seats would
    // otherwise be rated against themselves.
    const bool rated = rate && game.winnerSeat >= 0 && !already.isNull(1) && !already.isNull(2) &&
                       already.getInt64(1) != already.getInt64(2);
    // The 0 for an absent player is never used as a row id, since such a game is not rated and the
    // method returns before the ratings are read.
    const long long players[2] = {already.isNull(1) ? 0 : already.getInt64(1), already.isNull(2) ? 0 : already.getInt64(2)};
    m_db.prepare("UPDATE games SET winner = ?, score0 = ?, score1 = ?, skunk = ?, rated = ?, ended = ? WHERE id = ?")
        .bind(1, game.winnerSeat)
        .bind(2, game.scores[0])
        .bind(3, game.scores[1])
        .bind(4, static_cast<int>(game.skunk()))
        .bind(5, rated ? 1 : 0)
        .bind(6, static_cast<long long>(game.ended))
        .bind(7, gameNumber)
        .run();
    if (!rated) {
        return;
    }
    Glicko2Rating before[2];
    // Both ratings are read before either is written. If seat 0 were updated first, seat 1 would
    // be measured against a rating that this very game had already moved.
    for (int seat = 0; seat < 2; ++seat) {
        SqliteStatement read = m_db.prepare("SELECT rating, deviation, volatility FROM players WHERE id = ?");
        read.bind(1, players[seat]);
        read.step();
        before[seat] = {read.getDouble(0), read.getDouble(1), read.getDouble(2)};
    }
    for (int seat = 0; seat < 2; ++seat) {
        // Each game is a rating period of its own with one opponent. If seat 1 won, seat 0 gets a
        // score of 0.0 against before[1], and seat 1 gets 1.0 against before[0].
        const Glicko2Game played{before[1 - seat], game.winnerSeat == seat ? 1.0 : 0.0};
        const Glicko2Rating after = Glicko2::update(before[seat], std::span(&played, 1));
        m_db.prepare("UPDATE players SET rating = ?, deviation = ?, volatility = ?, rated_games = rated_games + 1, "
                     "rated_wins = rated_wins + ? WHERE id = ?")
            .bind(1, after.rating)
            .bind(2, after.deviation)
            .bind(3, after.volatility)
            .bind(4, game.winnerSeat == seat ? 1 : 0)
            .bind(5, players[seat])
            .run();
    }
}

// Returns no value both when the deal is not there and when one of its card or pegging blobs does
// not decode, so a caller cannot tell the two apart.
std::optional<DealRecord> RecordStore::readDeal(long long gameNumber, int dealNumber)
{
    SqliteStatement read = m_db.prepare(
        "SELECT dealer, dealt0, dealt1, crib, starter, pegging, pegging0, hand0, crib0, heels0, pegging1, hand1, "
        "crib1, heels1, score0, score1, seed, commitment FROM deals WHERE game_id = ? AND deal_number = ?");
    read.bind(1, gameNumber).bind(2, dealNumber);
    if (!read.step()) {
        return std::nullopt;
    }
    DealRecord deal;
    deal.dealNumber = dealNumber;
    // Result columns count from 0 in the order of the SELECT, while the parameters bound above
    // count from 1. A column added in the middle shifts all the numbers after it.
    deal.dealerSeat = read.getInt(0);
    const auto dealt0 = CardBytes::toCards(read.getBlob(1));
    const auto dealt1 = CardBytes::toCards(read.getBlob(2));
    const auto crib = CardBytes::toCards(read.getBlob(3));
    const auto pegging = CardBytes::toPegging(read.getBlob(5));
    if (!dealt0 || !dealt1 || !crib || !pegging) {
        return std::nullopt;
    }
    deal.dealt = {*dealt0, *dealt1};
    deal.crib = *crib;
    deal.starterId = read.getInt(4);
    deal.pegging = *pegging;
    for (int seat = 0; seat < 2; ++seat) {
        // Seat 0 reads columns 6 to 9 and seat 1 reads 10 to 13, in the order pegging, hand, crib,
        // heels.
        deal.points[static_cast<std::size_t>(seat)] = {read.getInt(6 + 4 * seat), read.getInt(7 + 4 * seat),
                                                       read.getInt(8 + 4 * seat), read.getInt(9 + 4 * seat)};
    }
    deal.scoresAfter = {read.getInt(14), read.getInt(15)};
    deal.seed = optionalBlob(read, 16);
    deal.commitment = optionalBlob(read, 17);
    return deal;
}

std::optional<GameRecord> RecordStore::readGame(long long gameNumber)
{
    // The outer joins keep a game whose seat has no known player; an inner join would drop the
    // whole game.
    SqliteStatement read = m_db.prepare(
        "SELECT g.mode, p0.public_id, p1.public_id, g.name0, g.name1, g.score0, g.score1, g.winner, g.started, g.ended "
        "FROM games g LEFT JOIN players p0 ON p0.id = g.player0 LEFT JOIN players p1 ON p1.id = g.player1 "
        "WHERE g.id = ?");
    read.bind(1, gameNumber);
    if (!read.step()) {
        return std::nullopt;
    }
    GameRecord game;
    game.mode = static_cast<GameRecord::Mode>(read.getInt(0));
    game.playerIds = {read.getText(1), read.getText(2)};
    game.names = {read.getText(3), read.getText(4)};
    game.scores = {read.getInt(5), read.getInt(6)};
    // The winner is NULL until endGame runs, and endGame stores a negative seat as it is when
    // nobody won. Both come out as -1 here.
    game.winnerSeat = read.isNull(7) ? -1 : read.getInt(7);
    game.started = read.getInt64(8);
    game.ended = read.getInt64(9);
    return game;
}

std::optional<Glicko2Rating> RecordStore::rating(const std::string& publicId)
{
    // A known player without a rated game has a rating too, the column defaults; only an unknown
    // id gives no value.
    SqliteStatement read = m_db.prepare("SELECT rating, deviation, volatility FROM players WHERE public_id = ?");
    read.bind(1, publicId);
    if (!read.step()) {
        return std::nullopt;
    }
    return Glicko2Rating{read.getDouble(0), read.getDouble(1), read.getDouble(2)};
}

RfbLeaderboardMsg RecordStore::leaderboard(const std::string& publicId, int limit)
{
    RfbLeaderboardMsg board;
    // The answer for an empty or unknown id: rank 0 with the starting rating and deviation.
    board.own = {0, rounded(Glicko2Rating::kStartRating), rounded(Glicko2Rating::kStartDeviation), 0, 0, ""};
    SqliteStatement best = m_db.prepare("SELECT name, rating, deviation, rated_games, rated_wins FROM players "
                                        "WHERE rated_games > 0 ORDER BY rating DESC, id LIMIT ?");
    best.bind(1, limit);
    int rank = 0;
    while (best.step()) {
        // The rank is the place in the list, so equal ratings get different ranks, the lower row
        // id first.
        board.entries.push_back({++rank, rounded(best.getDouble(1)), rounded(best.getDouble(2)), best.getInt(3),
                                 best.getInt(4), best.getText(0)});
    }
    if (publicId.empty()) {
        return board;
    }
    SqliteStatement own = m_db.prepare(
        "SELECT id, rating, deviation, rated_games, rated_wins FROM players WHERE public_id = ?");
    own.bind(1, publicId);
    if (!own.step()) {
        return board;
    }
    board.own.rating = rounded(own.getDouble(1));
    board.own.deviation = rounded(own.getDouble(2));
    board.own.games = own.getInt(3);
    board.own.wins = own.getInt(4);
    // Someone without a rated game keeps rank 0, as the list leaves such players out.
    if (board.own.games > 0) {
        SqliteStatement above = m_db.prepare("SELECT count(*) FROM players WHERE rated_games > 0 AND "
                                             "(rating > ?1 OR (rating = ?1 AND id < ?2))");
        // Compares the exact rating: with 1550.4 rounded to 1550, the player would count as above
        // themselves. The order has to match the list's. With ratings 1600, 1550 and 1550 for rows
        // 4, 2 and 7, row 7 has two players above it and gets rank 3, as in the list.
        above.bind(1, own.getDouble(1)).bind(2, own.getInt64(0));
        above.step();
        board.own.rank = above.getInt(0) + 1;
    }
    return board;
}
