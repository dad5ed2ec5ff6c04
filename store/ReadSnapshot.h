#pragma once

#include <sqlite3.h>

// One read transaction on a connection for the life of the object, so that a count and the page
// read after it see the same state of the file while other connections write. Does nothing when
// the connection is already inside a transaction.
class ReadSnapshot {
public:
    explicit ReadSnapshot(sqlite3* db);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    sqlite3* db = nullptr;
};
