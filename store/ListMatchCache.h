#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <sqlite3.h>
#include <vector>

class SqlCondition;

// The IDs that the list's recent filters matched, each kept with the state of the store it was
// read in: paging through a filter, or refreshing it while nothing was written, then reads only
// the page. The count is their number.
class ListMatchCache {
public:
    // What changes whenever a row may have changed: the store's data version (commits of other
    // connections) and the rows this connection has written so far.
    struct Version {
        std::int64_t data = -1;
        std::int64_t ownChanges = -1;
        bool operator==(const Version&) const = default;
    };

    // The kept IDs of condition, in no particular order; null when none are kept for version.
    std::vector<std::int64_t>* Find(const SqlCondition& condition, const Version& version);
    std::vector<std::int64_t>& Keep(const SqlCondition& condition, const Version& version,
                                    std::vector<std::int64_t> ids);
    void Clear() { m_kept.clear(); }

private:
    struct Entry {
        QString key;
        Version version;
        std::vector<std::int64_t> ids;
    };
    static QString KeyOf(const SqlCondition& condition);

    // A filter paged through and one more: on a large store one list is megabytes.
    static constexpr size_t kKept = 2;
    std::vector<Entry> m_kept; // the most recently kept last
};

// The kept matches of a connection, for use on the thread that owns the connection; dropped when
// the connection closes (ForgetListMatches).
ListMatchCache& ListMatchesOf(sqlite3* db);
void ForgetListMatches(sqlite3* db);
