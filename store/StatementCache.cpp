/*
 * Keeps up to kKept prepared statements in a vector ordered by when they were given back. Take
 * searches from the newest and removes the match, or prepares a new one. Give resets a statement
 * and appends it, finalizing the oldest when full.
 */
#include "store/StatementCache.h"

sqlite3_stmt* StatementCache::Take(sqlite3* db, const QByteArray& sql, int& rc)
{
    for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it) {
        if (it->first == sql) {
            sqlite3_stmt* stmt = it->second;
            // std::next(it).base() is the forward iterator to the same element it points at.
            m_kept.erase(std::next(it).base());
            rc = SQLITE_OK;
            return stmt;
        }
    }
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

void StatementCache::Give(const QByteArray& sql, sqlite3_stmt* stmt)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (m_kept.size() >= kKept) {
        sqlite3_finalize(m_kept.front().second);
        m_kept.erase(m_kept.begin());
    }
    m_kept.emplace_back(sql, stmt);
}

void StatementCache::Clear()
{
    for (const auto& kept : m_kept)
        sqlite3_finalize(kept.second);
    m_kept.clear();
}
