#pragma once

#include <stdexcept>
#include <string>

// A statement or an open that SQLite refused: its message and result code. Thrown inside the
// records' own code only; the stores catch it where they meet the rest of the program.
class SqliteError : public std::runtime_error {
public:
    SqliteError(const std::string& what, int code) : std::runtime_error(what), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};
