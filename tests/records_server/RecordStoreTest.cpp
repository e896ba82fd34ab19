/*
 * Tests how games and deals get into the SQLite file and back, at two levels. RecordStore is
 * called directly for round trips, schema migration, ratings and the leaderboard. RecordWriter
 * takes the same records as queued events and reports through a callback, so its tests wait on a
 * condition or call flush() before they look at the outcome. In both, a game has to be started
 * before its deals or its end can refer to it, by row number in the store and by uid in the
 * writer.
 */
#include "records/SampleDeal.h"
#include "records/SchemaMigrations.h"
#include "records/SqliteStatement.h"
#include "records/SqliteTransaction.h"
#include "server/RecordStore.h"
#include "server/RecordWriter.h"
#include "server/ServerMetrics.h"

#include "records/TempFolder.h"

#include <condition_variable>
#include <fstream>
#include <mutex>

namespace {

// A game still under way, with a and b in seats 0 and 1. An empty id stands for a player without a
// key. Winner, scores and end time are left for the caller to fill in.
GameRecord peopleGame(const std::string& a, const std::string& b)
{
    GameRecord game;
    game.mode = GameRecord::Mode::People;
    game.playerIds = {a, b};
    game.names = {"Ann", "Bob"};
    game.started = 1000;
    return game;
}

} // namespace

TEST(RecordStore, ADealWrittenOnceReadsBackCardForCard)
{
    TempFolder folder;
    RecordStore store(folder.file("r.sqlite"));
    const long long game = store.startGame("g1", peopleGame("", ""));
    ASSERT_GT(game, 0);
    // Starting a known uid again returns the row it already has, so a repeated start does no harm.
    EXPECT_EQ(store.startGame("g1", peopleGame("", "")), game) << "one row a game";
    DealRecord deal = sampleDeal(1);
    // The seed is set and the commitment is not, so the read-back covers an optional column both
    // with a value and without one.
    deal.seed = std::vector<std::uint8_t>(32, 0xA5);
    EXPECT_TRUE(store.writeDeal(game, deal, 2000));
    DealRecord other = sampleDeal(1);
    other.starterId = 49;
    // A second deal of the same number is refused by the return value, not by an exception, and
    // the comparison below shows that the stored row was left alone.
    EXPECT_FALSE(store.writeDeal(game, other, 2001)) << "the first write stands";
    const std::optional<DealRecord> back = store.readDeal(game, 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, deal);
    EXPECT_FALSE(back->commitment);
    EXPECT_FALSE(store.readDeal(game, 2));
}

TEST(RecordStore, MigratesAFileOfTheSchemaBeforeKeepingItsDeals)
{
    TempFolder folder;
    const std::string path = folder.file("old.sqlite");
    {
        SqliteDatabase old(path);
        // Only the first migration is run, which leaves a file of the oldest schema. The enclosing
        // block closes this connection before the store opens the file.
        migrateSchema(old, RecordStore::migrations().first(1));
        old.exec("INSERT INTO games(uid, mode, name0, name1, started) VALUES ('old', 0, 'Ann', 'Bob', 5)");
        // There is no column list, so SQLite wants exactly one value for each column. The
        // statement fits the deals table of the first schema only and has to stay before the later
        // migrations.
        old.exec("INSERT INTO deals VALUES (1, 1, 0, x'010203040506', x'0708090a0b0c', x'01020708', 13, x'0003010900040109',"
                 " 1, 2, 3, 0, 4, 5, 0, 0, 6, 9, 77)");
    }
    RecordStore store(path);
    EXPECT_EQ(store.db().userVersion(), RecordStore::schemaVersion());
    const std::optional<DealRecord> deal = store.readDeal(1, 1);
    ASSERT_TRUE(deal);
    EXPECT_EQ(deal->dealt[1], (std::vector<int>{7, 8, 9, 10, 11, 12}));
    // The pegging blob holds two bytes a play: its first pair, 00 03, comes back as {0, 3} and the
    // next, 01 09, as {1, 9}. Eight bytes thus make four plays.
    EXPECT_EQ(deal->pegging, (std::vector<PeggingPlay>{{0, 3}, {1, 9}, {0, 4}, {1, 9}}));
    EXPECT_EQ(deal->points[1], (DealPoints{4, 5, 0, 0}));
    // A row from before the column existed reads as having no seed, rather than an empty one.
    EXPECT_FALSE(deal->seed);
    // The new columns take values.
    DealRecord checkable = sampleDeal(2);
    checkable.commitment = std::vector<std::uint8_t>(32, 1);
    EXPECT_TRUE(store.writeDeal(1, checkable, 78));
    EXPECT_EQ(store.readDeal(1, 2)->commitment, checkable.commitment);

    RecordStore fresh(folder.file("new.sqlite"));
    EXPECT_EQ(fresh.db().userVersion(), RecordStore::schemaVersion());
    // A file made empty beforehand (touched by an installer, say) is an empty database.
    { std::ofstream(folder.file("empty.sqlite")); }
    RecordStore empty(folder.file("empty.sqlite"));
    EXPECT_EQ(empty.db().userVersion(), RecordStore::schemaVersion());
}

TEST(RecordStore, RatesFinishedGamesBetweenKeyedPeopleOnceAndRanksThem)
{
    TempFolder folder;
    RecordStore store(folder.file("r.sqlite"));
    for (const char* id : {"a", "b", "c"}) {
        store.knowPlayer(id, std::string("player ") + id, 3, 1000);
    }
    GameRecord won = peopleGame("a", "b");
    won.winnerSeat = 0;
    won.scores = {121, 80};
    won.ended = 1500;
    // b's key came after the game began.
    const long long g1 = store.startGame("g1", peopleGame("a", ""));
    store.endGame(g1, won, true);
    // The repeated end must change nothing; the rating check below would notice a second update.
    store.endGame(g1, won, true);
    const std::optional<GameRecord> back = store.readGame(g1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->playerIds, won.playerIds);
    EXPECT_EQ(back->scores, won.scores);
    EXPECT_EQ(back->skunk(), GameRecord::Skunk::Single);

    const Glicko2Rating fresh;
    // Both players start from the default rating, so a's expected result is one Glicko-2 period
    // with a single win, score 1.0, over a default opponent.
    const Glicko2Game beat{fresh, 1.0};
    const Glicko2Rating expected = Glicko2::update(fresh, std::span(&beat, 1));
    EXPECT_NEAR(store.rating("a")->rating, expected.rating, 1e-9) << "rated once, not twice";
    EXPECT_LT(store.rating("b")->rating, 1500);
    // A game against the computer is kept, not rated.
    GameRecord computer = peopleGame("c", "");
    computer.mode = GameRecord::Mode::Computer;
    computer.winnerSeat = 0;
    const long long g2 = store.startGame("g2", computer);
    // The last argument is false here, while the rated game above passed true. Player c keeps the
    // starting 1500 and so has no place on the leaderboard.
    store.endGame(g2, computer, false);
    EXPECT_DOUBLE_EQ(store.rating("c")->rating, 1500);

    // The entries are the common list, while own describes the player asked for: b has lost the
    // only rated game and is second with no wins.
    const RfbLeaderboardMsg board = store.leaderboard("b");
    ASSERT_EQ(board.entries.size(), 2u) << "only players with a rated game";
    EXPECT_EQ(board.entries[0].name, "player a");
    EXPECT_EQ(board.entries[0].rank, 1);
    EXPECT_EQ(board.entries[0].games, 1);
    EXPECT_EQ(board.entries[0].wins, 1);
    EXPECT_EQ(board.own.rank, 2);
    EXPECT_EQ(board.own.wins, 0);
    EXPECT_EQ(store.leaderboard("c").own.rank, 0);
    // An asker without an id still gets an own line, filled with the starting rating.
    EXPECT_EQ(store.leaderboard("").own.rating, 1500);
}

TEST(RecordWriter, AnnouncesADealOnlyOnceItIsInTheFile)
{
    TempFolder folder;
    const std::string path = folder.file("r.sqlite");
    RecordWriter writer(path, ServerMetrics::instance());
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<RecordsAnswer> answers;
    bool inFileWhenAnnounced = false;
    writer.onAnswer([&](RecordsAnswer answer) {
        // Another connection reads the file: what is announced has been committed.
        SqliteDatabase reader(path, SqliteDatabase::Mode::ReadOnly);
        SqliteStatement count = reader.prepare("SELECT count(*) FROM deals");
        count.step();
        std::lock_guard<std::mutex> hold(lock);
        // Flag and answer are set under one lock, so the test thread sees both once its wait ends.
        // The count is 1 only if the deal was committed before the callback ran, since another
        // connection cannot see an open transaction.
        inFileWhenAnnounced = count.getInt(0) == 1;
        answers.push_back(std::move(answer));
        arrived.notify_all();
    });
    GameStart start;
    start.uid = "u1";
    start.game = peopleGame("a", "b");
    writer.gameStarted(start);
    DealEnd end;
    end.gameUid = "u1";
    end.deal = sampleDeal(1);
    end.ended = 1234;
    // Each entry pairs a connection with a player id. The answer has to carry the list back in the
    // same order, which the check of to[1] relies on.
    end.announceTo = {{7, "a"}, {8, "b"}};
    writer.dealEnded(end);
    std::unique_lock<std::mutex> hold(lock);
    ASSERT_TRUE(arrived.wait_for(hold, std::chrono::seconds(10), [&] { return !answers.empty(); }));
    EXPECT_TRUE(inFileWhenAnnounced);
    ASSERT_EQ(answers[0].to.size(), 2u);
    EXPECT_EQ(answers[0].to[1].playerId, "b");
    const auto* recorded = std::get_if<RfbDealRecordedMsg>(&answers[0].message);
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(recorded->dealNumber, 1);
    EXPECT_GT(recorded->gameNumber, 0);
}

TEST(RecordWriter, ABatchSQLiteRefusesIsCountedAndNeverAnnounced)
{
    TempFolder folder;
    const std::string path = folder.file("r.sqlite");
    // The metrics are one instance shared by the whole process, so counts from earlier tests would
    // spoil the exact totals below.
    ServerMetrics::instance().reset();
    RecordWriter writer(path, ServerMetrics::instance());
    std::vector<RecordsAnswer> answers;
    std::mutex lock;
    writer.onAnswer([&](RecordsAnswer answer) {
        std::lock_guard<std::mutex> hold(lock);
        answers.push_back(std::move(answer));
    });
    GameStart start;
    start.uid = "u1";
    start.game = peopleGame("", "");
    writer.gameStarted(start);
    // Gets the game written before the table is dropped. Without this flush, game and deal could
    // fall into one batch and fail together, and the written total would not be 1.
    writer.flush();
    // The deals' table gone behind the writer's back: SQLite refuses the next deal.
    {
        SqliteDatabase other(path);
        other.exec("DROP TABLE deals");
    }
    DealEnd end;
    end.gameUid = "u1";
    end.deal = sampleDeal(1);
    end.announceTo = {{7, "a"}};
    writer.dealEnded(end);
    // Waits until the deal has been tried; only then do the counters and the empty answer list
    // mean anything.
    writer.flush();
    const std::string metrics = ServerMetrics::instance().render(ServerGauges{});
    // The newline belongs to the search text: without it, a total of 10 would match as well. The
    // one record written is the game, the one failure the deal.
    EXPECT_NE(metrics.find("cribbage_records_written_total 1\n"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("cribbage_record_write_failures_total 1\n"), std::string::npos) << metrics;
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_TRUE(answers.empty()) << "a deal that is not in the file is not announced";
}

TEST(RecordWriter, BacksUpAConsistentCopyBesideTheFileWhileItWrites)
{
    TempFolder folder;
    const std::string path = folder.file("r.sqlite");
    RecordWriter writer(path, ServerMetrics::instance());
    GameStart start;
    start.uid = "u1";
    start.game = peopleGame("", "");
    writer.gameStarted(start);
    for (int i = 1; i <= 200; ++i) {
        DealEnd end;
        end.gameUid = "u1";
        end.deal = sampleDeal(i);
        writer.dealEnded(end);
        if (i == 100) {
            // Taken halfway, when some of the first 100 deals may still be queued, and followed at
            // once by 100 more.
            EXPECT_EQ(writer.backup(path + ".backup"), "");
        }
    }
    writer.flush();
    SqliteDatabase copy(path + ".backup", SqliteDatabase::Mode::ReadOnly);
    EXPECT_EQ(copy.integrityCheck(), "ok");
    SqliteStatement count = copy.prepare("SELECT count(*) FROM deals");
    count.step();
    // Only an upper limit can be checked, because how many deals were committed at the moment of
    // the copy depends on timing.
    EXPECT_LE(count.getInt(0), 200);
    EXPECT_EQ(copy.userVersion(), RecordStore::schemaVersion());
}
