/*
 * Owns one SQLite connection and turns failures into SqliteError. The constructor does its checks
 * and settings in a fixed order, so an object that exists has already read its schema and, in
 * ReadWrite, written once. Queries go through prepare, whose statements use this connection and
 * must not outlive it. backupTo copies from the live connection into a separate file and swaps
 * that in at the end.
 */
#include "records/SqliteDatabase.h"

#include "records/SqliteStatement.h"

#include <sqlite3.h>

#include <cstdio>
#include <memory>

SqliteDatabase::SqliteDatabase(const std::string& path, Mode mode, int busyMillis) : m_path(path)
{
    const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                                             : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // SQLITE_OPEN_NOMUTEX leaves out the connection's own lock, which is why threads must not
    // share the object at the same time.
    const int opened = sqlite3_open_v2(path.c_str(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        // A failed open usually still yields a handle that holds the message and must be closed;
        // it is null when SQLite could not allocate one. The message is copied before the close
        // frees it.
        const std::string message = m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(opened);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw SqliteError("cannot open " + path + ": " + message, opened);
    }
    // From here on error codes carry the detailed form, so a comparison with a primary code such
    // as SQLITE_BUSY needs the low eight bits (code & 0xFF).
    sqlite3_extended_result_codes(m_db, 1);
    try {
        // Set ahead of the first query, so that even the schema read waits for another
        // connection's lock.
        sqlite3_busy_timeout(m_db, busyMillis);
        // Reading the schema is what finds a file that is not a database.
        exec("SELECT count(*) FROM sqlite_master");
        if (mode == Mode::ReadWrite) {
            // SQLite may open a write-protected file read-only although read-write was asked for,
            // and report success.
            if (sqlite3_db_readonly(m_db, "main") == 1) {
                throw SqliteError("cannot write " + path + ": the file is read-only", SQLITE_READONLY);
            }
            exec("PRAGMA journal_mode=WAL");
            exec("PRAGMA synchronous=FULL");
            exec("PRAGMA foreign_keys=ON");
            // A write now, so that a file the process cannot write is found at the start.
            setUserVersion(userVersion());
        }
    } catch (...) {
        // The destructor does not run when a constructor throws, so the handle is closed here.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

SqliteDatabase::~SqliteDatabase()
{
    // Statements must be finalized by now: sqlite3_close refuses with SQLITE_BUSY while one
    // remains, leaving the connection open.
    sqlite3_close(m_db);
}

void SqliteDatabase::fail(const std::string& doing, int code) const
{
    throw SqliteError(doing + " in " + m_path + ": " + sqlite3_errmsg(m_db), code);
}

void SqliteDatabase::exec(const char* sql)
{
    char* message = nullptr;
    const int code = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        // The text is copied first because `message` is SQLite's own allocation, released before
        // the throw.
        const std::string text = message != nullptr ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        throw SqliteError(text + " in " + m_path, code);
    }
}

SqliteStatement SqliteDatabase::prepare(const char* sql)
{
    return SqliteStatement(m_db, sql);
}

int SqliteDatabase::userVersion()
{
    SqliteStatement statement = prepare("PRAGMA user_version");
    statement.step();
    return statement.getInt(0);
}

// The number lives in the database header and follows the surrounding transaction, which lets
// migrateSchema commit it along with a step.
void SqliteDatabase::setUserVersion(int version)
{
    // A pragma takes no bound value; the text is made of a number only.
    const std::string sql = "PRAGMA user_version=" + std::to_string(version);
    exec(sql.c_str());
}

// Each problem comes as its own row; they are joined with line breaks.
std::string SqliteDatabase::integrityCheck()
{
    SqliteStatement statement = prepare("PRAGMA integrity_check");
    std::string found;
    while (statement.step()) {
        if (!found.empty()) {
            found += "\n";
        }
        found += statement.getText(0);
    }
    return found;
}

void SqliteDatabase::backupTo(const std::string& path, int pagesPerStep)
{
    // Into a fresh file beside the target, renamed over it once whole: a reader never sees half.
    const std::string partial = path + ".partial";
    // A leftover from an interrupted backup would otherwise be opened as the target; the result is
    // ignored as there is usually none.
    std::remove(partial.c_str());
    sqlite3* target = nullptr;
    if (sqlite3_open_v2(partial.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string message = target != nullptr ? sqlite3_errmsg(target) : "out of memory";
        sqlite3_close(target);
        throw SqliteError("cannot open " + partial + ": " + message, SQLITE_CANTOPEN);
    }
    // Closes the target on each way out from here, including the throws.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(target, sqlite3_close);
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", m_db, "main");
    if (backup == nullptr) {
        throw SqliteError(std::string("cannot back up ") + m_path + ": " + sqlite3_errmsg(target), SQLITE_ERROR);
    }
    int code = SQLITE_OK;
    do {
        code = sqlite3_backup_step(backup, pagesPerStep);
        // A lock held elsewhere is not a failure: the step is repeated after 5 ms, continuing the
        // same copy.
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
            sqlite3_sleep(5);
        }
    } while (code == SQLITE_OK || code == SQLITE_BUSY || code == SQLITE_LOCKED);
    // Releases the backup object after success and failure alike; `code` still holds the last
    // step's result for the check below.
    sqlite3_backup_finish(backup);
    if (code != SQLITE_DONE) {
        std::remove(partial.c_str());
        throw SqliteError(std::string("backup of ") + m_path + " failed: " + sqlite3_errstr(code), code);
    }
    // The target is closed before the rename, so the file is finished when it takes its final
    // name.
    closer.reset();
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        throw SqliteError("cannot move the backup to " + path, SQLITE_CANTOPEN);
    }
}

long long SqliteDatabase::lastInsertRowid() const
{
    return sqlite3_last_insert_rowid(m_db);
}

// Counts the rows of the latest INSERT, UPDATE or DELETE, so read it before running another.
int SqliteDatabase::changes() const
{
    return sqlite3_changes(m_db);
}
