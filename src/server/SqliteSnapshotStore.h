#pragma once

#include "server/SnapshotStore.h"

#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// Room snapshots in a SQLite file beside the server: one row a room, written ahead in a log
// (WAL) so a reader never waits for the writer and a killed server loses no transaction it
// finished. Every value goes in through a bound parameter.
class SqliteSnapshotStore : public SnapshotStore {
public:
    // The store in the file at `path`, made with its table when new; null, with `fault` saying
    // why, when the file cannot be opened or is not such a store.
    static std::unique_ptr<SqliteSnapshotStore> open(const std::string& path, std::string& fault);
    ~SqliteSnapshotStore() override;

    Result save(int roomId, std::uint64_t sequence, const std::vector<unsigned char>& bytes) override;
    Result remove(int roomId) override;
    Result write(const std::vector<SnapshotWrite>& writes) override;
    Result loadAll(std::vector<SnapshotWrite>& rooms) override;
    std::string name() const override { return "SQLite " + m_path; }

    // The schema this build writes; a file of a newer one is refused rather than changed.
    static constexpr int kSchemaVersion = 1;

private:
    struct CloseDatabase {
        void operator()(sqlite3* db) const;
    };
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

    SqliteSnapshotStore(std::unique_ptr<sqlite3, CloseDatabase> db, std::string path);
    bool prepareAll(std::string& fault);
    // Runs a statement of no rows and no values; false, logged, when it fails.
    bool run(const char* sql);
    // Steps a prepared statement to its end and resets it for the next use.
    bool step(sqlite3_stmt* statement);
    Result failed(const char* what);

    std::unique_ptr<sqlite3, CloseDatabase> m_db;
    std::string m_path;
    Statement m_save;
    Statement m_remove;
    Statement m_loadAll;
};
