#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement, finalized with the object. Values are bound by 1-based index; step()
// says whether a row came; reset() makes it ready to run again with new values.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(int index, long long value);
    SqliteStatement& bind(int index, int value) { return bind(index, static_cast<long long>(value)); }
    SqliteStatement& bind(int index, double value);
    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    SqliteStatement& bindBlob(int index, const std::vector<std::uint8_t>& bytes);
    SqliteStatement& bindNull(int index);
    template <class T>
    SqliteStatement& bind(int index, const std::optional<T>& value)
    {
        return value ? bind(index, *value) : bindNull(index);
    }

    // True when a row is ready to read; false when the statement has finished. Throws SqliteError.
    bool step();
    // Runs a statement that returns no rows, then resets it.
    void run();
    void reset();

    bool isNull(int column) const;
    long long getInt64(int column) const;
    int getInt(int column) const { return static_cast<int>(getInt64(column)); }
    double getDouble(int column) const;
    std::string getText(int column) const;
    std::vector<std::uint8_t> getBlob(int column) const;

private:
    void check(int code, const char* doing) const;

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};
