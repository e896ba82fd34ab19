/*
 * Wraps one prepared statement from compiling to finalizing. Values are bound first, step then
 * moves from row to row, the getters read the current row, and reset makes the statement ready for
 * new values. Failures in preparing, binding and stepping become SqliteError, with the text taken
 * from the connection, which therefore has to stay open as long as the statement.
 */
#include "records/SqliteStatement.h"

#include "records/SqliteError.h"

#include <sqlite3.h>

#include <string>

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : m_db(db)
{
    const int code = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
    if (code != SQLITE_OK) {
        throw SqliteError(std::string("cannot prepare \"") + sql + "\": " + sqlite3_errmsg(db), code);
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

// The source gives up its handle, so only the new object finalizes it; sqlite3_finalize ignores
// the null left behind.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt)
{
    other.m_stmt = nullptr;
}

// Call it directly after the SQLite call: sqlite3_errmsg describes the connection's most recent
// one.
void SqliteStatement::check(int code, const char* doing) const
{
    if (code != SQLITE_OK) {
        throw SqliteError(std::string(doing) + ": " + sqlite3_errmsg(m_db), code);
    }
}

// Parameter indexes start at 1, whereas the getters' columns start at 0. Returning the statement
// lets binds be chained. SQLite refuses a bind on a statement that has been stepped and not reset.
SqliteStatement& SqliteStatement::bind(int index, long long value)
{
    check(sqlite3_bind_int64(m_stmt, index, value), "cannot bind a number");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, double value)
{
    check(sqlite3_bind_double(m_stmt, index, value), "cannot bind a number");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT has SQLite copy the text at once, so the caller's buffer may go away before
    // step.
    check(sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
          "cannot bind a text");
    return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int index, const std::vector<std::uint8_t>& bytes)
{
    // An empty blob is still a blob, not NULL.
    static const std::uint8_t none = 0;
    // A null pointer would bind NULL, and an empty vector's data() may be null, hence the stand-by
    // address with length 0.
    check(sqlite3_bind_blob64(m_stmt, index, bytes.empty() ? &none : bytes.data(), bytes.size(), SQLITE_TRANSIENT),
          "cannot bind bytes");
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index)
{
    check(sqlite3_bind_null(m_stmt, index), "cannot bind NULL");
    return *this;
}

// True means a row is ready for the getters, false that the statement has finished.
bool SqliteStatement::step()
{
    const int code = sqlite3_step(m_stmt);
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    // Read before the reset, which may itself change the connection's error state.
    const std::string message = sqlite3_errmsg(m_db);
    sqlite3_reset(m_stmt);
    throw SqliteError(message, code);
}

// For statements whose rows do not matter: steps to the end, discards any rows and leaves the
// statement ready for new binds.
void SqliteStatement::run()
{
    while (step()) {
    }
    reset();
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
    // sqlite3_reset keeps the old values, so they are cleared separately; a parameter not bound
    // again is then NULL instead of the previous value.
    sqlite3_clear_bindings(m_stmt);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

long long SqliteStatement::getInt64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double SqliteStatement::getDouble(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

// The length comes from sqlite3_column_bytes, asked after the conversion to text, so zeros inside
// the text survive. NULL reads as an empty string.
std::string SqliteStatement::getText(int column) const
{
    const unsigned char* text = sqlite3_column_text(m_stmt, column);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text),
                                         static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)))
                           : std::string();
}

// SQLite returns a null pointer for an empty blob as well as for NULL, so both give an empty
// vector; isNull tells them apart.
std::vector<std::uint8_t> SqliteStatement::getBlob(int column) const
{
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return bytes != nullptr ? std::vector<std::uint8_t>(bytes, bytes + size) : std::vector<std::uint8_t>();
}
