/*
 * Keeps one cache per SQLite connection of the ID lists that recent filters matched. Each list is
 * keyed by the condition's text and bound values, and tagged with the store Version it was read
 * under. ListMatchesOf hands out the cache from a mutex-guarded map, and ForgetListMatches erases
 * it. Find returns IDs only when both the key and the version match.
 */
#include "store/ListMatchCache.h"

#include "store/SqlCondition.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {
std::mutex g_keptLock;
std::map<sqlite3*, ListMatchCache> g_kept;
} // namespace

ListMatchCache& ListMatchesOf(sqlite3* db)
{
    std::lock_guard lock(g_keptLock);
    return g_kept[db]; // a map's entries stay where they are while others come and go
}

void ForgetListMatches(sqlite3* db)
{
    std::lock_guard lock(g_keptLock);
    g_kept.erase(db);
}

QString ListMatchCache::KeyOf(const SqlCondition& condition)
{
    // The condition's text, then each value with its kind, so that 1 and '1' differ.
    QString key = condition.text;
    for (const SqlValue& value : condition.values) {
        // The 0x1F separator keeps a value from running into the next. For example, text "a" with
        // values 1 and 'x' gives "a", 0x1F, "i1", 0x1F, "tx".
        key += QChar(0x1F);
        if (const auto* number = std::get_if<std::int64_t>(&value))
            key += QLatin1Char('i') + QString::number(*number);
        else if (const auto* real = std::get_if<double>(&value))
            key += QLatin1Char('d') + QString::number(*real, 'g', 17);
        else if (const auto* text = std::get_if<QString>(&value))
            key += QLatin1Char('t') + *text;
        else
            key += QLatin1Char('n');
    }
    return key;
}

std::vector<std::int64_t>* ListMatchCache::Find(const SqlCondition& condition, const Version& version)
{
    const QString key = KeyOf(condition);
    for (Entry& entry : m_kept)
        if (entry.key == key && entry.version == version)
            return &entry.ids;
    return nullptr;
}

std::vector<std::int64_t>& ListMatchCache::Keep(const SqlCondition& condition, const Version& version,
                                                std::vector<std::int64_t> ids)
{
    const QString key = KeyOf(condition);
    // A condition keeps at most one entry whatever its version, so a newer read replaces a stale
    // one. The front entry, kept longest ago, goes once kKept are held.
    std::erase_if(m_kept, [&](const Entry& entry) { return entry.key == key; });
    if (m_kept.size() >= kKept)
        m_kept.erase(m_kept.begin());
    m_kept.push_back({key, version, std::move(ids)});
    // The reference points into m_kept and lasts only until the next Keep or Clear.
    return m_kept.back().ids;
}
