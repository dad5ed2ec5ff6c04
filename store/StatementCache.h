#pragma once

#include <QByteArray>
#include <sqlite3.h>
#include <utility>
#include <vector>

// Prepared statements of one connection kept for reuse, by their SQL text: the list's statements
// run on every page change, and preparing them again each time cost more than some of their
// steps. Used by the thread that owns the connection, like the connection object itself.
class StatementCache {
public:
    StatementCache() = default;
    ~StatementCache() { Clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // A kept statement for sql (reset, without bindings) or a newly prepared one; null when
    // preparing fails, with rc set to sqlite3_prepare_v2's result.
    sqlite3_stmt* Take(sqlite3* db, const QByteArray& sql, int& rc);
    // Keeps stmt, reset and without bindings, for the next Take of sql; past kKept statements
    // the one unused longest is finalized.
    void Give(const QByteArray& sql, sqlite3_stmt* stmt);
    // Finalizes every kept statement; before the connection closes.
    void Clear();

private:
    static constexpr size_t kKept = 16;
    std::vector<std::pair<QByteArray, sqlite3_stmt*>> m_kept; // the most recently given last
};
