#pragma once

#include "records/SqliteError.h"

#include <string>

struct sqlite3;
class SqliteStatement;

// One open SQLite database file, closed with the object. Every statement is prepared with bound
// values (SqliteStatement); exec() is for fixed texts of the program only (schemas, pragmas),
// never for anything built from outside input. One object is used by one thread at a time.
class SqliteDatabase {
public:
    enum class Mode { ReadWrite, ReadOnly };

    // Opens (ReadWrite: creating) the file and checks that it is a database SQLite can read and,
    // in ReadWrite, write: a file that is not a database or cannot be written throws SqliteError
    // here rather than at the first write. ReadWrite turns on the write-ahead log, full
    // synchronous commits, foreign keys and a busy wait of `busyMillis`.
    explicit SqliteDatabase(const std::string& path, Mode mode = Mode::ReadWrite, int busyMillis = 5000);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs fixed SQL text (one or more statements, no values); throws SqliteError.
    void exec(const char* sql);
    SqliteStatement prepare(const char* sql);

    // The schema version kept in the file's header (0 for a new file).
    int userVersion();
    void setUserVersion(int version);
    // "ok", or what `PRAGMA integrity_check` found.
    std::string integrityCheck();
    // Copies the whole database, consistent at one moment, into `path` with SQLite's online
    // backup, a few pages at a time so that writers go on between the steps. Replaces `path`.
    void backupTo(const std::string& path, int pagesPerStep = 256);

    long long lastInsertRowid() const;
    int changes() const;
    const std::string& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

private:
    [[noreturn]] void fail(const std::string& doing, int code) const;

    std::string m_path;
    sqlite3* m_db = nullptr;
};
