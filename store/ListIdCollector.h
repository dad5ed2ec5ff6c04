#pragma once

#include <cstdint>
#include <sqlite3.h>
#include <vector>

class PreparedStatement;

// The SQL aggregate "list_ids(ID)": it hands each ID to the collection of the thread stepping the
// statement instead of returning a row for each, which costs more than finding the row in the
// index; its result is their number. Every connection of the store has it.
class ListIdCollector {
public:
    static int Register(sqlite3* db);
    // Steps query ("SELECT list_ids(ID) FROM ... WHERE ..."), appending the IDs to ids: false when
    // it did not run to its end.
    static bool Collect(PreparedStatement& query, std::vector<std::int64_t>& ids);
};
