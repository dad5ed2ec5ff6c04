#pragma once

#include "store/PreparedStatement.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <sqlite3.h>
#include <vector>

class SqlCondition;

// The counts of the list's recent filters, each kept with the state of the store it was taken in:
// paging through a filter, or refreshing it while nothing was written, then costs no count.
class ListCountCache {
public:
    // What changes whenever a row may have changed: the store's data version (commits of other
    // connections) and the rows this connection has written so far.
    struct Version {
        std::int64_t data = -1;
        std::int64_t ownChanges = -1;
        bool operator==(const Version&) const = default;
    };

    std::optional<int> Find(const SqlCondition& condition, const Version& version) const;
    void Keep(const SqlCondition& condition, const Version& version, int total);
    void Clear() { m_counts.clear(); }

private:
    struct Entry {
        QString key;
        Version version;
        int total = 0;
    };
    static QString KeyOf(const SqlCondition& condition);

    static constexpr size_t kKept = 8;
    std::vector<Entry> m_counts; // the most recently kept last
};

// The kept counts of a connection, for use on the thread that owns the connection; dropped when
// the connection closes (ForgetListCounts).
ListCountCache& ListCountsOf(sqlite3* db);
void ForgetListCounts(sqlite3* db);
