/*
 * Keeps one count cache per connection in a global map guarded by a mutex. The mutex covers only
 * the map; the returned cache is used without it. Find and Keep match entries by a key built from
 * the condition's text and typed values, together with the store version.
 */
#include "store/ListCountCache.h"

#include "store/SqlCondition.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {
std::mutex g_countsLock;
std::map<sqlite3*, ListCountCache> g_counts;
} // namespace

ListCountCache& ListCountsOf(sqlite3* db)
{
    std::lock_guard lock(g_countsLock);
    // The reference stays valid until ForgetListCounts erases this connection's entry.
    return g_counts[db]; // a map's entries stay where they are while others come and go
}

void ForgetListCounts(sqlite3* db)
{
    std::lock_guard lock(g_countsLock);
    g_counts.erase(db);
}

QString ListCountCache::KeyOf(const SqlCondition& condition)
{
    // The condition's text, then each value with its kind, so that 1 and '1' differ.
    QString key = condition.text;
    for (const SqlValue& value : condition.values) {
        // The 0x1F control character separates the values. For example, "a = ?" with the integer 1
        // keys as "a = ?", 0x1F, "i1", while the text "1" gives "t1".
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

std::optional<int> ListCountCache::Find(const SqlCondition& condition, const Version& version) const
{
    const QString key = KeyOf(condition);
    for (const Entry& entry : m_counts)
        if (entry.key == key && entry.version == version)
            return entry.total;
    return std::nullopt;
}

void ListCountCache::Keep(const SqlCondition& condition, const Version& version, int total)
{
    const QString key = KeyOf(condition);
    // Dropping any entry with the same key first keeps each key at most once. If eight entries
    // remain, the oldest (the front) goes before the new one is appended.
    std::erase_if(m_counts, [&](const Entry& entry) { return entry.key == key; });
    if (m_counts.size() >= kKept)
        m_counts.erase(m_counts.begin());
    m_counts.push_back({key, version, total});
}
