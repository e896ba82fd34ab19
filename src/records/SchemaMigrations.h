#pragma once

#include <span>
#include <string_view>

class SqliteDatabase;

// Brings a database's schema up to the newest version. steps[i] is the SQL that takes version i
// to version i + 1 (so steps[0] creates the first schema in an empty file); each step runs in its
// own transaction together with the new version number, so a file is always at one whole version.
// A file newer than the program (a version past the last step) throws SqliteError: an older
// program must not write into a schema it does not know. Returns the version it found.
int migrateSchema(SqliteDatabase& db, std::span<const std::string_view> steps);
