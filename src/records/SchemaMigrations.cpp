/*
 * Applies the outstanding schema steps in order, starting at the version stored in the file. With
 * three steps and a file at version 1, it runs steps[1] and steps[2], leaves version 3 and returns
 * 1.
 */
#include "records/SchemaMigrations.h"

#include "records/SqliteDatabase.h"
#include "records/SqliteTransaction.h"

#include <sqlite3.h>

#include <string>

int migrateSchema(SqliteDatabase& db, std::span<const std::string_view> steps)
{
    const int found = db.userVersion();
    // A negative stored version is refused too, as it would index before the first step.
    if (found < 0 || found > static_cast<int>(steps.size())) {
        throw SqliteError(db.path() + " has schema version " + std::to_string(found) + ", newer than this program's " +
                              std::to_string(steps.size()),
                          SQLITE_MISMATCH);
    }
    for (int version = found; version < static_cast<int>(steps.size()); ++version) {
        SqliteTransaction transaction(db);
        // Copied into a string because a string_view need not end in the zero that exec relies on.
        const std::string sql(steps[static_cast<std::size_t>(version)]);
        db.exec(sql.c_str());
        // Set before the commit, so the new number and the step's changes take effect together.
        db.setUserVersion(version + 1);
        transaction.commit();
    }
    return found;
}
