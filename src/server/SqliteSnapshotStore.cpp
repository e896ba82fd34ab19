/*
 * Keeps room snapshots through one SQLite connection and three statements that are prepared once
 * and reused. open makes the connection, then prepareAll checks the file's version, creates the
 * table and prepares the statements, and only then is the store handed out. A batch goes through
 * write, which puts a transaction around the base class's loop over save and remove. The
 * connection is opened without SQLite's own mutex, so calls must not overlap.
 */
#include "server/SqliteSnapshotStore.h"

#include "util/ServerLog.h"

#include <sqlite3.h>

#include <climits>

namespace {

const char* const kCreate = "CREATE TABLE IF NOT EXISTS room_snapshots("
                            "room_id INTEGER PRIMARY KEY, sequence INTEGER NOT NULL, snapshot BLOB NOT NULL)";
// A write older than the one kept changes nothing: the latest of a room wins, whatever order two
// writers of one file took.
const char* const kSave = "INSERT INTO room_snapshots(room_id, sequence, snapshot) VALUES(?1, ?2, ?3) "
                          "ON CONFLICT(room_id) DO UPDATE SET sequence = excluded.sequence, snapshot = excluded.snapshot "
                          "WHERE excluded.sequence > room_snapshots.sequence";
const char* const kRemove = "DELETE FROM room_snapshots WHERE room_id = ?1";
const char* const kLoadAll = "SELECT room_id, sequence, snapshot FROM room_snapshots ORDER BY room_id";

} // namespace

void SqliteSnapshotStore::CloseDatabase::operator()(sqlite3* db) const
{
    sqlite3_close_v2(db);
}

void SqliteSnapshotStore::Finalize::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

SqliteSnapshotStore::SqliteSnapshotStore(std::unique_ptr<sqlite3, CloseDatabase> db, std::string path)
    : m_db(std::move(db)), m_path(std::move(path))
{
}

// Members go in reverse order of declaration, so the statements are finalized before the
// connection they belong to is closed.
SqliteSnapshotStore::~SqliteSnapshotStore() = default;

std::unique_ptr<SqliteSnapshotStore> SqliteSnapshotStore::open(const std::string& path, std::string& fault)
{
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                       nullptr);
    // SQLite can hand back a connection even when opening fails, so it is owned before the result
    // is looked at. The error text is read from it before the return closes it.
    std::unique_ptr<sqlite3, CloseDatabase> db(raw);
    if (opened != SQLITE_OK) {
        fault = path + ": " + (raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(opened));
        return nullptr;
    }
    // A lock held by another connection is waited for, up to five seconds, before a call fails as
    // busy.
    sqlite3_busy_timeout(raw, 5000);
    std::unique_ptr<SqliteSnapshotStore> store(new SqliteSnapshotStore(std::move(db), path));
    if (!store->prepareAll(fault)) {
        return nullptr;
    }
    return store;
}

bool SqliteSnapshotStore::prepareAll(std::string& fault)
{
    sqlite3* db = m_db.get();
    // Reads the connection's latest error, so it must run before any other call on db. It returns
    // false so that a failing step can return it directly.
    const auto why = [&](const std::string& what) {
        fault = m_path + ": " + what + ": " + sqlite3_errmsg(db);
        return false;
    };
    // journal_mode answers with a row, so it is stepped rather than run.
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &raw, nullptr) != SQLITE_OK) {
        return why("not a database");
    }
    Statement wal(raw);
    if (sqlite3_step(wal.get()) != SQLITE_ROW) {
        return why("not a database");
    }
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &raw, nullptr) != SQLITE_OK) {
        return why("not a database");
    }
    Statement version(raw);
    if (sqlite3_step(version.get()) != SQLITE_ROW) {
        return why("not a database");
    }
    // A new file answers 0 and passes, as does 1; 2 is refused here, before the table or the
    // version is touched.
    const int schema = sqlite3_column_int(version.get(), 0);
    if (schema > kSchemaVersion) {
        fault = m_path + ": written by a newer server (schema " + std::to_string(schema) + ")";
        return false;
    }
    // NORMAL: in WAL mode a finished transaction survives a killed process; only a lost machine
    // can take the last ones.
    if (sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str(), nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
        return why("cannot set up the table");
    }
    // Preparing looks the table up, so kCreate must have run by now. Each statement is owned as
    // soon as it is made, so those already prepared are finalized if a later one fails.
    for (auto [sql, statement] : {std::pair{kSave, &m_save}, {kRemove, &m_remove}, {kLoadAll, &m_loadAll}}) {
        if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
            return why("cannot prepare its statements");
        }
        statement->reset(raw);
    }
    return true;
}

SnapshotStore::Result SqliteSnapshotStore::failed(const char* what)
{
    ServerLog::log(LOGLEVEL_ERROR, "Room snapshots: " + std::string(what) + " failed in " + m_path + ": " +
                                       sqlite3_errmsg(m_db.get()));
    return Result::Failed;
}

bool SqliteSnapshotStore::run(const char* sql)
{
    return sqlite3_exec(m_db.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteSnapshotStore::step(sqlite3_stmt* statement)
{
    // The result is kept before the reset, which a statement needs before it can be bound again.
    // Clearing the bindings drops the pointer to the caller's bytes that save bound.
    const int stepped = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return stepped == SQLITE_DONE;
}

SnapshotStore::Result SqliteSnapshotStore::save(int roomId, std::uint64_t sequence, const std::vector<unsigned char>& bytes)
{
    sqlite3_stmt* s = m_save.get();
    // The length is bound as an int, hence the check against INT_MAX. SQLITE_STATIC makes no copy,
    // which holds because the step is over before save returns. With sequence 12 in the table, a
    // save of 11 leaves the row alone and still counts as Done, while 13 replaces it.
    if (bytes.size() > INT_MAX || sqlite3_bind_int(s, 1, roomId) != SQLITE_OK ||
        sqlite3_bind_int64(s, 2, static_cast<sqlite3_int64>(sequence)) != SQLITE_OK ||
        sqlite3_bind_blob(s, 3, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC) != SQLITE_OK || !step(s)) {
        sqlite3_reset(s);
        return failed("saving a room");
    }
    return Result::Done;
}

SnapshotStore::Result SqliteSnapshotStore::remove(int roomId)
{
    // Deleting a room that has no row also steps to its end, so it is Done. The sequence goes with
    // the row, so the next save of that id is taken whatever its sequence.
    sqlite3_stmt* s = m_remove.get();
    if (sqlite3_bind_int(s, 1, roomId) != SQLITE_OK || !step(s)) {
        sqlite3_reset(s);
        return failed("removing a room");
    }
    return Result::Done;
}

SnapshotStore::Result SqliteSnapshotStore::write(const std::vector<SnapshotWrite>& writes)
{
    // One transaction a batch: one commit for many rooms, and none of the batch half done.
    if (!run("BEGIN IMMEDIATE")) {
        // IMMEDIATE asks for the write lock at once, so another writer is met here, with nothing
        // yet to roll back.
        return failed("beginning a write");
    }
    // The loop stops at the first write that fails, which has logged itself, so only the rollback
    // is left to do.
    if (SnapshotStore::write(writes) != Result::Done) {
        run("ROLLBACK");
        return Result::Failed;
    }
    if (!run("COMMIT")) {
        // Logged before the rollback, which would replace the connection's error text. The
        // rollback then ends a transaction the failed commit may have left open, in which the next
        // BEGIN would fail.
        const Result result = failed("committing a write");
        run("ROLLBACK");
        return result;
    }
    return Result::Done;
}

SnapshotStore::Result SqliteSnapshotStore::loadAll(std::vector<SnapshotWrite>& rooms)
{
    rooms.clear();
    sqlite3_stmt* s = m_loadAll.get();
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(s)) == SQLITE_ROW) {
        SnapshotWrite room;
        room.roomId = sqlite3_column_int(s, 0);
        room.sequence = static_cast<std::uint64_t>(sqlite3_column_int64(s, 1));
        // The pointer is good only until the next step, so the bytes are copied into the room at
        // once.
        const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(s, 2));
        room.bytes.assign(blob, blob + sqlite3_column_bytes(s, 2));
        rooms.push_back(std::move(room));
    }
    sqlite3_reset(s);
    // An error ends the loop just as the last row does; only this value tells them apart. A read
    // that breaks off after three of five rooms gives none.
    if (stepped != SQLITE_DONE) {
        rooms.clear();
        return failed("reading the rooms");
    }
    return Result::Done;
}
