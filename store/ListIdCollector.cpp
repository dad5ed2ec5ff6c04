/*
 * Implements the list_ids aggregate through a thread-local pointer. Collect points it at the
 * caller's vector, steps the query, and restores the previous pointer so nested collections work.
 * Step appends each ID and Final reports the count; outside Collect, Step fails the query.
 */
#include "store/ListIdCollector.h"

#include "store/PreparedStatement.h"

#include <new>

namespace {

thread_local std::vector<std::int64_t>* t_ids = nullptr;

void Step(sqlite3_context* context, int, sqlite3_value** values)
{
    if (!t_ids) {
        sqlite3_result_error(context, "list_ids runs only inside a collection", -1);
        return;
    }
    try {
        t_ids->push_back(sqlite3_value_int64(values[0]));
    } catch (const std::bad_alloc&) {
        // A failed append reports out-of-memory to SQLite, which fails the step and makes Collect
        // return false.
        sqlite3_result_error_nomem(context);
    }
}

void Final(sqlite3_context* context)
{
    sqlite3_result_int64(context, t_ids ? std::int64_t(t_ids->size()) : 0);
}

} // namespace

int ListIdCollector::Register(sqlite3* db)
{
    // SQLITE_DIRECTONLY allows list_ids only in top-level SQL, not in triggers or views. SQLite's
    // result code is returned.
    return sqlite3_create_function_v2(db, "list_ids", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, nullptr,
                                      Step, Final, nullptr);
}

bool ListIdCollector::Collect(PreparedStatement& query, std::vector<std::int64_t>& ids)
{
    std::vector<std::int64_t>* outer = t_ids;
    t_ids = &ids;
    int rc = SQLITE_ROW;
    while ((rc = query.Step()) == SQLITE_ROW) {
    }
    // The previous pointer is restored whatever the outcome, so a failed step never leaves ids
    // reachable.
    t_ids = outer;
    return rc == SQLITE_DONE;
}
