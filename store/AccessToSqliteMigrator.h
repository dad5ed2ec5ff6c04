#pragma once

#include "platform/legacydb/ILegacyDatabase.h"
#include "store/PreparedStatement.h"

#include <QString>
#include <sqlite3.h>
#include <string>
#include <vector>

// Copies the legacy Access database once into the store: both tables appended after the rows
// already there, links re-pointed at the new IDs. Everything runs in one transaction, so a
// failure leaves the store as it was and the next start tries again.
class AccessToSqliteMigrator {
public:
    explicit AccessToSqliteMigrator(ILegacyDatabase& legacy);

    // 0 when done or when there is no legacy file, 1 on failure (an existing file that cannot be
    // read is a failure).
    int MigrateDatabase(const QString& legacyPath, const QString& storePath);

    static bool CreateMappingTable(sqlite3* db);
    static bool DropMappingTable(sqlite3* db);
    static bool InsertMapping(sqlite3* db, int sourceId, const char* tableName, std::int64_t oldId,
                              std::int64_t newId);
    // The new ID of a copied row, -1 when there is none.
    static std::int64_t GetMappedID(sqlite3* db, int sourceId, const char* tableName, std::int64_t oldId);
    static void BindVariant(PreparedStatement& stmt, int index, const LegacyValue& value);
    static std::vector<int> ParseIdList(const QString& text);
    static QString Int64ToString(std::int64_t value);

    bool MigrateInvoiceInfo(sqlite3* db, const LegacyTable& table, int sourceId);
    bool MigrateInvoiceBaseInfo(sqlite3* db, const LegacyTable& table, int sourceId);
    bool UpdateAnnexLinks(sqlite3* db, std::int64_t idOffset);

private:
    void Log(const QString& text) const;
    int Migrate(sqlite3* db, const LegacyTable& info, const LegacyTable& base);

    ILegacyDatabase& legacy;
    QString logPath;
};
