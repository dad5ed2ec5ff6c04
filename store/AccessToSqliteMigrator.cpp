/*
 * Copies the invoice tables T_InvoiceInfo and T_InvoiceBaseInfo from a legacy database into the
 * SQLite store in one immediate transaction under the process's store write lock. MigrateDatabase
 * reads both legacy tables first; Migrate then inserts the info rows and the base rows, and
 * finally rewrites the base rows' annex links. All three steps go through a temporary Mapping
 * table that pairs each legacy id with the id the store gave its copy, so they must run in this
 * order; the table is emptied before and dropped after. Any step answering 1 rolls the whole copy
 * back.
 */
#include "store/AccessToSqliteMigrator.h"

#include "core/Folders.h"
#include "core/config/SystemSettingInfo.h"
#include "store/IdList.h"
#include "store/StoreWriteLock.h"

#include <QFile>
#include <QSet>
#include <QStringList>
#include <mutex>

namespace {

// Every mapping row of this migration is written and read under this one source id.
constexpr int kSourceId = 1;

// Index of the column whose name equals name ignoring case, or -1 when the table has none.
int ColumnOf(const LegacyTable& table, const char* name)
{
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (QString::fromStdString(table.columns[i]).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString ErrorText(sqlite3* db)
{
    // sqlite3_errmsg is asked only when a handle exists, since a failed open may leave db null.
    const char* message = db ? sqlite3_errmsg(db) : nullptr;
    return message ? QString::fromUtf8(message) : QStringLiteral("unknown error");
}

bool ExecLogged(sqlite3* db, const char* sql)
{
    // True only on SQLITE_OK; callers read the reason afterwards through ErrorText.
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The store's own column names of T_InvoiceBaseInfo, lower-cased, so a legacy name is checked
// before it becomes part of an INSERT.
QSet<QString> StoreColumns(sqlite3* db)
{
    QSet<QString> names;
    PreparedStatement stmt(db, QStringLiteral("SELECT name FROM pragma_table_info('T_InvoiceBaseInfo')"));
    while (stmt.Step() == SQLITE_ROW)
        names.insert(stmt.Text(0).toLower());
    return names;
}

} // namespace

AccessToSqliteMigrator::AccessToSqliteMigrator(ILegacyDatabase& legacy)
    : legacy(legacy), logPath(GetAppDataDir() + QStringLiteral("/log.txt"))
{
}

void AccessToSqliteMigrator::Log(const QString& text) const
{
    if (SystemSettingSnapshot()->IsWriteLog == 1)
        WriteLog(logPath, text);
}

QString AccessToSqliteMigrator::Int64ToString(std::int64_t value)
{
    return QString::number(value);
}

std::vector<int> AccessToSqliteMigrator::ParseIdList(const QString& text)
{
    return IdList::Parse(text);
}

void AccessToSqliteMigrator::BindVariant(PreparedStatement& stmt, int index, const LegacyValue& value)
{
    // Variant alternatives map to SQLite types: integers and bools as INTEGER (bool as 0 or 1),
    // doubles as REAL, strings as TEXT, and any other alternative as NULL.
    if (const auto* i = std::get_if<std::int64_t>(&value))
        stmt.BindInt(index, *i);
    else if (const auto* d = std::get_if<double>(&value))
        stmt.BindDouble(index, *d);
    else if (const auto* b = std::get_if<bool>(&value))
        stmt.BindInt(index, *b ? 1 : 0);
    else if (const auto* s = std::get_if<std::string>(&value))
        stmt.BindText(index, QString::fromStdString(*s));
    else
        stmt.BindNull(index);
}

bool AccessToSqliteMigrator::CreateMappingTable(sqlite3* db)
{
    return ExecLogged(
        db, "CREATE TABLE IF NOT EXISTS Mapping (SourceID INTEGER NOT NULL, TableName TEXT NOT NULL, "
            "OldID INTEGER NOT NULL, NewID INTEGER NOT NULL);");
}

bool AccessToSqliteMigrator::DropMappingTable(sqlite3* db)
{
    return ExecLogged(db, "DROP TABLE IF EXISTS Mapping;");
}

bool AccessToSqliteMigrator::InsertMapping(sqlite3* db, int sourceId, const char* tableName,
                                           std::int64_t oldId, std::int64_t newId)
{
    PreparedStatement stmt(
        db, QStringLiteral("INSERT INTO Mapping (SourceID, TableName, OldID, NewID) VALUES (?, ?, ?, ?);"));
    if (!stmt.IsValid())
        return false;
    stmt.BindInt(1, sourceId);
    stmt.BindText(2, QString::fromLatin1(tableName));
    stmt.BindInt(3, oldId);
    stmt.BindInt(4, newId);
    return stmt.Step() == SQLITE_DONE;
}

// The store id of a legacy row, or -1 when the statement cannot be prepared or no mapping row
// exists.
std::int64_t AccessToSqliteMigrator::GetMappedID(sqlite3* db, int sourceId, const char* tableName,
                                                 std::int64_t oldId)
{
    PreparedStatement stmt(
        db, QStringLiteral("SELECT NewID FROM Mapping WHERE SourceID = ? AND TableName = ? AND OldID = ?;"));
    if (!stmt.IsValid())
        return -1;
    stmt.BindInt(1, sourceId);
    stmt.BindText(2, QString::fromLatin1(tableName));
    stmt.BindInt(3, oldId);
    return stmt.Step() == SQLITE_ROW ? stmt.Int64(0) : -1;
}

bool AccessToSqliteMigrator::MigrateInvoiceInfo(sqlite3* db, const LegacyTable& table, int sourceId)
{
    PreparedStatement insert(
        db, QStringLiteral("INSERT INTO T_InvoiceInfo (vid, create_time, val) VALUES (?, ?, ?);"));
    if (!insert.IsValid()) {
        Log(QStringLiteral("Failed to prepare T_InvoiceInfo INSERT statement:  %1").arg(ErrorText(db)));
        return false;
    }
    const int id = ColumnOf(table, "ID");
    // A column missing from the legacy table is bound as an empty value, which BindVariant turns
    // into NULL.
    const int columns[] = {ColumnOf(table, "vid"), ColumnOf(table, "create_time"), ColumnOf(table, "val")};
    for (const auto& row : table.rows) {
        for (int p = 0; p < 3; ++p)
            BindVariant(insert, p + 1, columns[p] >= 0 ? row[columns[p]] : LegacyValue{});
        if (insert.Step() != SQLITE_DONE) {
            Log(QStringLiteral("T_InvoiceInfo INSERT failed:  %1").arg(ErrorText(db)));
            return false;
        }
        // Without an ID column every row is mapped from old id 0. The new id is the rowid of the
        // insert just stepped.
        const std::int64_t oldId = id >= 0 ? LegacyValueToInt(row[id]) : 0;
        if (!InsertMapping(db, sourceId, "T_InvoiceInfo", oldId, sqlite3_last_insert_rowid(db)))
            return false;
        // Reset lets the prepared statement run again for the next row; every parameter is bound
        // anew each time.
        insert.Reset();
    }
    return true;
}

bool AccessToSqliteMigrator::MigrateInvoiceBaseInfo(sqlite3* db, const LegacyTable& table, int sourceId)
{
    // Every legacy column but the first (its ID) is copied, and only under a name the store has.
    const QSet<QString> known = StoreColumns(db);
    QStringList names;
    // Column 0 is taken to be the legacy ID and left for the store to assign; a single legacy
    // column the store lacks fails the whole migration.
    for (size_t i = 1; i < table.columns.size(); ++i) {
        const QString name = QString::fromStdString(table.columns[i]);
        if (!known.contains(name.toLower())) {
            Log(QStringLiteral("预编译 INSERT 语句失败: no such column: %1").arg(name));
            return false;
        }
        names << name;
    }
    // A table with only its ID column copies nothing and counts as success.
    if (names.isEmpty())
        return true;
    PreparedStatement insert(
        db, QStringLiteral("INSERT INTO T_InvoiceBaseInfo (%1) VALUES (%2);")
                .arg(names.join(QStringLiteral(", ")), IdList::Placeholders(size_t(names.size()))));
    if (!insert.IsValid()) {
        Log(QStringLiteral("预编译 INSERT 语句失败: %1").arg(ErrorText(db)));
        return false;
    }
    const int id = ColumnOf(table, "ID");
    for (const auto& row : table.rows) {
        for (size_t i = 1; i < table.columns.size(); ++i) {
            // Placeholder i belongs to names[i-1], the legacy column i. vid is rewritten to the id
            // its T_InvoiceInfo row got in this run, or 0 when that row was not mapped, so the
            // info table must be migrated first.
            if (names[qsizetype(i) - 1].compare(QLatin1String("vid"), Qt::CaseInsensitive) == 0) {
                const std::int64_t mapped =
                    GetMappedID(db, sourceId, "T_InvoiceInfo", LegacyValueToInt(row[i]));
                insert.BindInt(int(i), mapped < 0 ? 0 : mapped);
            } else {
                BindVariant(insert, int(i), row[i]);
            }
        }
        if (insert.Step() != SQLITE_DONE) {
            Log(QStringLiteral("T_InvoiceBaseInfo INSERT failed:  %1").arg(ErrorText(db)));
            return false;
        }
        const std::int64_t oldId = id >= 0 ? LegacyValueToInt(row[id]) : 0;
        if (!InsertMapping(db, sourceId, "T_InvoiceBaseInfo", oldId, sqlite3_last_insert_rowid(db)))
            return false;
        insert.Reset();
    }
    return true;
}

bool AccessToSqliteMigrator::UpdateAnnexLinks(sqlite3* db, std::int64_t idOffset)
{
    // Only rows with ID above idOffset, the rows this run inserted, are rewritten.
    PreparedStatement select(db, QStringLiteral("SELECT ID, annexid FROM T_InvoiceBaseInfo WHERE ID > ?;"));
    PreparedStatement update(db, QStringLiteral("UPDATE T_InvoiceBaseInfo SET annexid = ? WHERE ID = ?;"));
    if (!select.IsValid() || !update.IsValid())
        return false;
    select.BindInt(1, idOffset);
    while (select.Step() == SQLITE_ROW) {
        QStringList links;
        // Example: annexid "12,15" with mappings 12 to 103 and 15 to 104 becomes "103,104"; an old
        // id with no mapping turns into "-1".
        for (int oldId : ParseIdList(select.Text(1)))
            links << Int64ToString(GetMappedID(db, kSourceId, "T_InvoiceBaseInfo", oldId));
        update.BindText(1, links.join(QLatin1Char(',')));
        update.BindInt(2, select.Int64(0));
        if (update.Step() != SQLITE_DONE)
            return false;
        update.Reset();
    }
    return true;
}

int AccessToSqliteMigrator::Migrate(sqlite3* db, const LegacyTable& info, const LegacyTable& base)
{
    // Example: a store whose highest ID is 100 before the copy gets its new rows above 100, so
    // UpdateAnnexLinks rewrites only those.
    std::int64_t offset = 0;
    {
        PreparedStatement max(db, QStringLiteral("SELECT IFNULL(MAX(ID),0) FROM T_InvoiceBaseInfo;"));
        if (max.Step() == SQLITE_ROW)
            offset = max.Int64(0);
    }
    // A table left by an earlier run would send links to that run's rows.
    if (!CreateMappingTable(db) || !ExecLogged(db, "DELETE FROM Mapping;")) {
        Log(QStringLiteral("Failed to create Mapping table:  %1").arg(ErrorText(db)));
        // 1 is failure and 0 success; on 1 the caller rolls the transaction back.
        return 1;
    }
    // The base rows look up their vid in the info mappings, and the annex links look up the base
    // mappings, so this order is required.
    if (!MigrateInvoiceInfo(db, info, kSourceId)) {
        Log(QStringLiteral("Migration of T_InvoiceInfo failed"));
        return 1;
    }
    if (!MigrateInvoiceBaseInfo(db, base, kSourceId)) {
        Log(QStringLiteral("Migration of T_InvoiceBaseInfo failed"));
        return 1;
    }
    if (!UpdateAnnexLinks(db, offset)) {
        Log(QStringLiteral("Updating foreign keys failed"));
        return 1;
    }
    if (!DropMappingTable(db)) {
        Log(QStringLiteral("Failed to drop Mapping table:  %1").arg(ErrorText(db)));
        return 1;
    }
    return 0;
}

int AccessToSqliteMigrator::MigrateDatabase(const QString& legacyPath, const QString& storePath)
{
    // Nothing to migrate counts as success: an empty path or a missing legacy file returns 0
    // without touching the store.
    if (legacyPath.isEmpty() || storePath.isEmpty() || !QFile::exists(legacyPath))
        return 0;

    std::string error;
    const std::string password = SystemSettingSnapshot()->legacyDbPassword.toStdString();
    LegacyTable info;
    LegacyTable base;
    const bool read = legacy.Open(legacyPath.toStdString(), password, error) &&
                      legacy.ReadTable("T_InvoiceInfo", info, error) &&
                      legacy.ReadTable("T_InvoiceBaseInfo", base, error);
    // The legacy database is closed whether or not both tables were read; the tables stay in
    // memory for the copy.
    legacy.Close();
    if (!read) {
        Log(QStringLiteral("Failed to connect to Access DB: %1").arg(QString::fromStdString(error)));
        return 1;
    }
    Log(QStringLiteral("成功连接 Access 数据库。"));

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(storePath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        Log(QStringLiteral("Failed to open SQLite DB: %1").arg(ErrorText(db)));
        // sqlite3_open_v2 can hand back a handle even on failure, so it is closed here too.
        sqlite3_close_v2(db);
        return 1;
    }
    // A statement waits up to 2000 ms on a locked store before it reports busy.
    sqlite3_busy_timeout(db, 2000);
    int result = 1;
    {
        // Other connections of the process wait for the copy instead of failing on a busy store.
        std::lock_guard<std::recursive_mutex> lock(g_StoreWriteLock);
        // IMMEDIATE takes the write lock at BEGIN; if BEGIN fails, result stays 1 and nothing is
        // written.
        if (ExecLogged(db, "BEGIN IMMEDIATE TRANSACTION;")) {
            result = Migrate(db, info, base);
            if (result == 0 && !ExecLogged(db, "COMMIT TRANSACTION;"))
                result = 1;
            // A failed migration or a failed commit is rolled back, which also discards the
            // Mapping table made inside the transaction.
            if (result != 0)
                ExecLogged(db, "ROLLBACK TRANSACTION;");
        }
    }
    sqlite3_close_v2(db);
    if (result == 0)
        Log(QStringLiteral("Database migration completed"));
    return result;
}
