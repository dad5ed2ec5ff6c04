/*
 * Opens a deferred transaction only when the connection is in autocommit, and commits it on
 * destruction if still open.
 */
#include "store/ReadSnapshot.h"

ReadSnapshot::ReadSnapshot(sqlite3* connection)
{
    if (connection && sqlite3_get_autocommit(connection) &&
        sqlite3_exec(connection, "BEGIN DEFERRED TRANSACTION;", nullptr, nullptr, nullptr) == SQLITE_OK)
        db = connection;
}

ReadSnapshot::~ReadSnapshot()
{
    if (db && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "COMMIT TRANSACTION;", nullptr, nullptr, nullptr);
}
