#pragma once

class SqliteDatabase;

// BEGIN IMMEDIATE on construction; commit() makes it durable; leaving the scope without commit()
// (an error thrown on the way) rolls everything back.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void commit();

private:
    SqliteDatabase& m_db;
    bool m_open = true;
};
