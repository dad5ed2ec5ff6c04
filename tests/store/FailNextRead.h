#pragma once

#include <sqlite3.h>
#include <string_view>

namespace storetest {

// Fails the next statement prepared on a connection that reads table (its column, when one is
// named) with SQLite's own code 1 (the authorizer's answer is none it knows), as a read the store
// cannot run; later ones pass. Setting it has the connection prepare its kept statements again: a
// statement already prepared fails at its next step.
class FailNextRead {
public:
    FailNextRead(sqlite3* handle, std::string_view table, std::string_view column = {})
        : handle(handle), table(table), column(column)
    {
        sqlite3_set_authorizer(handle, &FailNextRead::Authorize, this);
    }
    ~FailNextRead() { sqlite3_set_authorizer(handle, nullptr, nullptr); }
    FailNextRead(const FailNextRead&) = delete;
    FailNextRead& operator=(const FailNextRead&) = delete;
    bool Failed() const { return failed; }

private:
    static int Authorize(void* self, int action, const char* table, const char* column, const char*,
                         const char*)
    {
        auto& fail = *static_cast<FailNextRead*>(self);
        if (action != SQLITE_READ || fail.failed || !table || fail.table != table)
            return SQLITE_OK;
        if (!fail.column.empty() && (!column || fail.column != column))
            return SQLITE_OK;
        fail.failed = true;
        return 99;
    }
    sqlite3* handle;
    std::string_view table;
    std::string_view column;
    bool failed = false;
};

} // namespace storetest
