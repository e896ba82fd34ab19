/*
 * Exercises the SQLite wrapper on real files in a folder made for each test. Most tests open a
 * database, bring it to the current schema with migrateSchema and then work through prepared
 * statements. The schema is a list of steps, and the file's user version counts how many have been
 * applied, so passing fewer steps plays the part of an older program. The other tests cover files
 * that must be refused at open, transactions and backup.
 */
#include "records/SchemaMigrations.h"
#include "records/SqliteDatabase.h"
#include "records/SqliteStatement.h"
#include "records/SqliteTransaction.h"
#include "records/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SqliteTest : public ::testing::Test {
protected:
    std::string file(const char* name) const { return m_folder.file(name); }

    TempFolder m_folder;
};

// The version after a step is its place in this list, counted from one: the first leaves version
// 1, the second version 2. The second holds two statements, so a step can be more than one.
constexpr std::string_view kSteps[] = {
    "CREATE TABLE t(a INTEGER NOT NULL, b TEXT);",
    "ALTER TABLE t ADD COLUMN c BLOB; CREATE INDEX t_a ON t(a);",
};

} // namespace

TEST_F(SqliteTest, BoundValuesRoundTripAndTextStaysText)
{
    SqliteDatabase db(file("a.sqlite"));
    migrateSchema(db, kSteps);
    // A text that would change the statement if pasted into it.
    const std::string hostile = "x'); DROP TABLE t; --";
    // Parameters are counted from 1, the columns read below from 0. The zero byte inside the blob
    // shows that its length is kept and not taken from a terminator.
    db.prepare("INSERT INTO t(a, b, c) VALUES (?, ?, ?)").bind(1, 7).bind(2, hostile).bindBlob(3, {1, 2, 0, 3}).run();
    db.prepare("INSERT INTO t(a, b, c) VALUES (?, ?, ?)").bind(1, 8).bindNull(2).bindBlob(3, {}).run();
    SqliteStatement read = db.prepare("SELECT a, b, c FROM t ORDER BY a");
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.getInt(0), 7);
    EXPECT_EQ(read.getText(1), hostile);
    EXPECT_EQ(read.getBlob(2), (std::vector<std::uint8_t>{1, 2, 0, 3}));
    ASSERT_TRUE(read.step());
    EXPECT_TRUE(read.isNull(1));
    // An empty blob was bound here, and it must not come back as NULL.
    EXPECT_FALSE(read.isNull(2));
    EXPECT_FALSE(read.step());
}

TEST_F(SqliteTest, OpensInWriteAheadLogMode)
{
    SqliteDatabase db(file("a.sqlite"));
    SqliteStatement mode = db.prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(mode.getText(0), "wal");
}

TEST_F(SqliteTest, MigratesFromAnEmptyFileAndFromTheVersionBefore)
{
    {
        SqliteDatabase db(file("old.sqlite"));
        // The return value is the version found before migrating, so 0 for a new file, although
        // the file is at version 1 afterwards.
        EXPECT_EQ(migrateSchema(db, std::span(kSteps).first(1)), 0);
        db.prepare("INSERT INTO t(a, b) VALUES (1, 'kept')").run();
    }
    SqliteDatabase old(file("old.sqlite"));
    EXPECT_EQ(migrateSchema(old, kSteps), 1);
    EXPECT_EQ(old.userVersion(), 2);
    SqliteStatement read = old.prepare("SELECT b, c FROM t");
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.getText(0), "kept");
    // The old row has no value for the column the second step added.
    EXPECT_TRUE(read.isNull(1));

    SqliteDatabase fresh(file("new.sqlite"));
    EXPECT_EQ(migrateSchema(fresh, kSteps), 0);
    EXPECT_EQ(fresh.userVersion(), 2);
    // Nothing to do the second time.
    EXPECT_EQ(migrateSchema(fresh, kSteps), 2);
}

TEST_F(SqliteTest, RefusesASchemaNewerThanItsOwnAndLeavesItAlone)
{
    {
        SqliteDatabase db(file("a.sqlite"));
        migrateSchema(db, kSteps);
    }
    SqliteDatabase db(file("a.sqlite"));
    // The file is at version 2 while this list knows only one step.
    EXPECT_THROW(migrateSchema(db, std::span(kSteps).first(1)), SqliteError);
    EXPECT_EQ(db.userVersion(), 2);
}

TEST_F(SqliteTest, AFailedMigrationStepLeavesTheVersionBefore)
{
    // In the second step the first statement succeeds and the second fails, as t exists already.
    // The whole step has to be undone, so u must be gone too and the version stays 1.
    constexpr std::string_view broken[] = {"CREATE TABLE t(a INTEGER);", "CREATE TABLE u(a); CREATE TABLE t(b);"};
    SqliteDatabase db(file("a.sqlite"));
    EXPECT_THROW(migrateSchema(db, broken), SqliteError);
    EXPECT_EQ(db.userVersion(), 1);
    // Preparing is enough to fail, since SQLite looks up the table when it compiles the statement.
    EXPECT_THROW(db.prepare("SELECT * FROM u"), SqliteError);
}

TEST_F(SqliteTest, ATransactionNotCommittedLeavesNothing)
{
    SqliteDatabase db(file("a.sqlite"));
    migrateSchema(db, kSteps);
    {
        // Leaves its scope without commit, which rolls the insert back.
        SqliteTransaction transaction(db);
        db.prepare("INSERT INTO t(a) VALUES (1)").run();
    }
    {
        SqliteTransaction transaction(db);
        db.prepare("INSERT INTO t(a) VALUES (2)").run();
        transaction.commit();
    }
    // Names the rows and not just their number: "1,2" would mean that the first insert had
    // survived.
    SqliteStatement count = db.prepare("SELECT group_concat(a) FROM t");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.getText(0), "2");
}

TEST_F(SqliteTest, AFileThatIsNotADatabaseIsRefusedAtOpen)
{
    {
        // The inner scope closes the stream, so all of the text is on disk before the open.
        std::ofstream junk(file("junk.sqlite"));
        junk << "this is a settings file, not a database\n" << std::string(4096, 'x');
    }
    EXPECT_THROW(SqliteDatabase(file("junk.sqlite")), SqliteError);
}

// The folder gets mode 0755 so that the child, once it is nobody, can still reach the file; the
// refusal then comes from the file being read-only.
TEST_F(SqliteTest, AFileThatCannotBeWrittenIsRefusedAtOpen)
{
    {
        SqliteDatabase db(file("ro.sqlite"));
        migrateSchema(db, kSteps);
    }
    ::chmod(file("ro.sqlite").c_str(), 0444);
    ::chmod(m_folder.path().c_str(), 0755);
    // Root writes any file; the open is then tried by a child that has dropped to nobody.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves only through _exit. A normal return would carry on with the test run in a
    // second process and remove the folder under the parent.
    if (child == 0) {
        // The group has to be changed first, because after setuid the process no longer has the
        // right to do it.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(3);
        }
        try {
            SqliteDatabase db(file("ro.sqlite"));
            ::_exit(1);
        } catch (const SqliteError&) {
            ::_exit(0);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to compare.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: opened for writing, 3: could not drop root";
}

TEST_F(SqliteTest, BackupIsAWholeDatabaseWhileTheSourceIsOpen)
{
    SqliteDatabase db(file("a.sqlite"));
    migrateSchema(db, kSteps);
    // 500 rows of 200 characters make 100,000 bytes, so the copy spans more than one database
    // page.
    for (int i = 0; i < 500; ++i) {
        db.prepare("INSERT INTO t(a, b) VALUES (?, ?)").bind(1, i).bind(2, std::string(200, 'r')).run();
    }
    // The source stays open in write-ahead mode, where recent rows may still sit in the log beside
    // the main file. A plain copy of that file could miss them.
    db.backupTo(file("copy.sqlite"), 4);
    SqliteDatabase copy(file("copy.sqlite"), SqliteDatabase::Mode::ReadOnly);
    EXPECT_EQ(copy.integrityCheck(), "ok");
    SqliteStatement count = copy.prepare("SELECT count(*) FROM t");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.getInt(0), 500);
    EXPECT_FALSE(fs::exists(file("copy.sqlite.partial")));
}
