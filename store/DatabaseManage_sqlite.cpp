// Connection, schema operations, data version, shrinking and transactions of the store.
#include "store/DatabaseManage_sqlite.h"
#include "store/ListIdCollector.h"
#include "store/ListMatchCache.h"

#include "core/Folders.h"
#include "core/ProgramDir.h"
#include "store/StoreSchema.h"
#include "store/StoreWriteLock.h"

#include <QFile>
#include <cerrno>

namespace {

// T_TDataVersion keeps the data version in row 1 and, beside it, the program version whose
// start-up repairs last ran in row 2; ReadVersionRow serves both.
constexpr int kVersionRowId = 1;
constexpr int kRepairedVersionRowId = 2;
// ShrinkIfNeeded vacuums only when the freelist holds more than this many pages: 50 free pages
// leave the file as it is, 51 make it vacuum.
constexpr int kShrinkFreePages = 50;

// The result for a caught exception: errno when it is set at that moment, else -1, so the caller
// always sees a nonzero failure.
int CaughtFailureCode()
{
    return errno != 0 ? errno : -1;
}

} // namespace

DatabaseManage_sqlite::DatabaseManage_sqlite() : logPath(GetAppDataDir() + QStringLiteral("/log.txt")) {}

DatabaseManage_sqlite::~DatabaseManage_sqlite()
{
    Log(QStringLiteral(" Enter ~DatabaseManage_sqlite"));
    // Any transaction still open is undone level by level; each RollbackTransaction also drops one
    // hold of the recursive write lock, so the loop leaves none held by this instance.
    while (transactionDepth > 0)
        RollbackTransaction();
    // Shrinking needs the connection, so it runs before the disconnect.
    ShrinkIfNeeded();
    DisConnDataBase();
    Log(QStringLiteral(" Leave ~DatabaseManage_sqlite"));
}

void DatabaseManage_sqlite::Log(const QString& text) const
{
    WriteLog(logPath, text);
}

QString DatabaseManage_sqlite::Utf8ToCString(const char* utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

int DatabaseManage_sqlite::ConnDataBase()
{
    // The lock covers the whole connect, so no other instance can get between the exists check and
    // the copy of the template.
    std::lock_guard<std::recursive_mutex> lock(g_StoreWriteLock);
    try {
        if (db)
            return 0;
        // A missing per-user store is seeded from the template in the program folder; -1 and -2
        // tell a missing template apart from a failed copy.
        const QString templatePath = ProgramDir() + QLatin1String(StoreSchema::kDatabaseFileName);
        const QString dbPath =
            GetAppDataDir() + QLatin1Char('/') + QLatin1String(StoreSchema::kDatabaseFileName);
        if (!QFile::exists(dbPath)) {
            if (!QFile::exists(templatePath))
                return -1;
            if (!QFile::copy(templatePath, dbPath))
                return -2;
        }
        QFile file(dbPath);
        // A copy carries the template's permissions, which may be read-only, so owner read and
        // write are forced on before opening.
        if (!file.setPermissions(file.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return -3;

        const QByteArray utf8Path = dbPath.toUtf8();
        sqlite3* handle = nullptr;
        // sqlite3_open_v2 can hand back a handle even when it fails, so that handle is closed
        // before -5 is returned.
        if (sqlite3_open_v2(utf8Path.constData(), &handle,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            sqlite3_close_v2(handle);
            return -5;
        }
        // Before the first statement: opening while another connection closes (and checkpoints)
        // finds the store busy for a moment.
        sqlite3_busy_timeout(handle, kBusyTimeoutMs);
        int rc = SQLITE_ERROR;
        {
            PreparedStatement wal(handle, QStringLiteral("PRAGMA journal_mode=WAL;"));
            rc = wal.IsValid() ? wal.Step() : wal.PrepareResult();
            if (rc == SQLITE_ROW)
                rc = wal.Text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0 ? SQLITE_OK
                                                                                         : SQLITE_ERROR;
        }
        if (rc != SQLITE_OK) {
            sqlite3_close_v2(handle);
            return rc;
        }
        // Registration has to succeed on every connection before it is kept; a failure closes the
        // handle and gives -5.
        if (ListIdCollector::Register(handle) != SQLITE_OK) {
            sqlite3_close_v2(handle);
            return -5;
        }
        // Reading sqlite_master makes SQLite read the file now, so a file that is not a database
        // fails here with -5 rather than on some later statement.
        if (sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
            sqlite3_close_v2(handle);
            return -5;
        }
        // db is set only after every step passed, so IsConnected never reports a half-opened
        // connection.
        db = handle;
        return 0;
    } catch (...) {
        DisConnDataBase();
        return CaughtFailureCode();
    }
}

void DatabaseManage_sqlite::DisConnDataBase()
{
    Log(QStringLiteral(" Enter DisConnDataBase"));
    if (db) {
        // The cached statements and the list-match data kept for this handle are dropped first;
        // sqlite3_close_v2 would otherwise leave the handle open until those statements were
        // finalized.
        statements.Clear();
        ForgetListMatches(db);
        sqlite3_close_v2(db);
        db = nullptr;
    }
    Log(QStringLiteral(" Leave DisConnDataBase"));
}

// Does not connect: callers connect first, and with no connection SQLite returns SQLITE_MISUSE.
int DatabaseManage_sqlite::Exec(const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

int DatabaseManage_sqlite::RunWrite(const QString& sql, const std::vector<SqlValue>& values,
                                    StoreWriteFailures failures)
{
    std::lock_guard<std::recursive_mutex> lock(g_StoreWriteLock);
    try {
        if (const int rc = EnsureConnected())
            return rc;
        // A configured code equal to kStoreSqliteCode is replaced by the connection's current
        // error code. With the default failures, a step that breaks a UNIQUE constraint returns
        // SQLITE_CONSTRAINT (19); with failures.step = -1 the same step returns -1.
        auto failure = [this](int code) { return code == kStoreSqliteCode ? sqlite3_errcode(db) : code; };
        PreparedStatement stmt(db, sql);
        if (!stmt.IsValid())
            return failure(failures.prepare);
        // Values bind to the ? placeholders from 1 upward, in vector order.
        for (size_t i = 0; i < values.size(); ++i)
            stmt.BindValue(int(i) + 1, values[i]);
        // Only SQLITE_DONE counts as success, so a statement that yields a row is reported as a
        // failed step.
        const int result = stmt.Step() == SQLITE_DONE ? 0 : failure(failures.step);
        stmt.Finalize();
        return result;
    } catch (...) {
        return failures.caught;
    }
}

int DatabaseManage_sqlite::CreateTable(const QString& tableName)
{
    // The name goes into the SQL text unescaped, so only names StoreSchema knows are accepted.
    if (!StoreSchema::IsKnownTable(tableName))
        return -1;
    std::lock_guard<std::recursive_mutex> lock(g_StoreWriteLock);
    if (const int rc = EnsureConnected())
        return rc;
    PreparedStatement stmt(
        db, QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY AUTOINCREMENT);").arg(tableName));
    if (!stmt.IsValid())
        return sqlite3_errcode(db);
    const int rc = stmt.Step();
    return rc == SQLITE_DONE ? 0 : rc;
}

int DatabaseManage_sqlite::AddColumn(const QString& tableName,
                                     const std::vector<std::pair<QString, QString>>& columns)
{
    for (const auto& [name, type] : columns) {
        // Every pair is checked before any column is added, so one unknown pair changes nothing.
        if (!StoreSchema::IsUpgradeColumn(tableName, name, type))
            return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(g_StoreWriteLock);
    try {
        if (const int rc = EnsureConnected())
            return rc;
        // A first read of the schema, so a store that cannot be read fails with -2 before any
        // ALTER runs.
        if (Exec("SELECT name FROM sqlite_master WHERE type='table';") != SQLITE_OK)
            return -2;
        // Each ALTER runs on its own. A failure stops the loop with SQLite's code, and the columns
        // already added stay unless a caller's transaction is rolled back.
        for (const auto& [name, type] : columns) {
            const QByteArray sql =
                QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3;").arg(tableName, name, type).toUtf8();
            if (const int rc = Exec(sql.constData()))
                return rc;
        }
        return 0;
    } catch (...) {
        return CaughtFailureCode();
    }
}

int DatabaseManage_sqlite::IsTableExist(const QString& tableName)
{
    if (const int rc = EnsureConnected())
        return rc;
    PreparedStatement stmt(db,
                           QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?;"));
    // 0 also when the query cannot be prepared, so 0 alone does not prove the table is absent.
    if (!stmt.IsValid())
        return 0;
    stmt.BindText(1, tableName);
    return stmt.Step() == SQLITE_ROW ? 1 : 0;
}

int DatabaseManage_sqlite::IsColumnExist(const QString& tableName, const QString& columnName)
{
    if (const int rc = EnsureConnected())
        return rc;
    PreparedStatement stmt(db, QStringLiteral("SELECT name FROM pragma_table_info(?);"));
    if (!stmt.IsValid())
        return 0;
    stmt.BindText(1, tableName);
    while (stmt.Step() == SQLITE_ROW) {
        // Column names are compared exactly, case included.
        if (stmt.Text(0) == columnName)
            return 1;
    }
    return 0;
}

int DatabaseManage_sqlite::GetDataVersion(QString& version)
{
    return ReadVersionRow(kVersionRowId, version);
}

int DatabaseManage_sqlite::GetRepairedVersion(QString& version)
{
    return ReadVersionRow(kRepairedVersionRowId, version);
}

int DatabaseManage_sqlite::ReadVersionRow(int rowId, QString& version)
{
    try {
        if (const int rc = EnsureConnected())
            return rc;
        PreparedStatement stmt(db, QStringLiteral("SELECT version FROM T_TDataVersion WHERE ID = ?;"));
        if (!stmt.IsValid())
            return stmt.PrepareResult();
        stmt.BindInt(1, rowId);
        // Cleared before the step, so a missing row or a failed step leaves version empty while 0
        // is still returned.
        version.clear();
        if (stmt.Step() == SQLITE_ROW)
            version = stmt.Text(stmt.ColumnIndex("version"));
        return 0;
    } catch (...) {
        return CaughtFailureCode();
    }
}

int DatabaseManage_sqlite::InsertDataVersion(const QString& version)
{
    return RunWrite(QStringLiteral("INSERT INTO T_TDataVersion (ID, version) VALUES (?, ?);"),
                    {std::int64_t(kVersionRowId), version});
}

int DatabaseManage_sqlite::UpdateDataVersion(const QString& version)
{
    return RunWrite(QStringLiteral("UPDATE T_TDataVersion SET version = ? WHERE ID = ?;"),
                    {version, std::int64_t(kVersionRowId)});
}

int DatabaseManage_sqlite::SetRepairedVersion(const QString& version)
{
    // INSERT OR REPLACE writes row 2 whether it exists yet or not, whereas the data version has a
    // separate insert and update.
    return RunWrite(QStringLiteral("INSERT OR REPLACE INTO T_TDataVersion (ID, version) VALUES (?, ?);"),
                    {std::int64_t(kRepairedVersionRowId), version});
}

bool DatabaseManage_sqlite::autoVacuumDatabase()
{
    std::lock_guard<std::recursive_mutex> lock(g_StoreWriteLock);
    Log(QStringLiteral(" Enter autoVacuumDatabase"));
    // Without a connection this is a failure. VACUUM cannot run inside an open transaction, so a
    // call from within one fails and only SQLite's message is logged.
    const bool ok = db && Exec("VACUUM;") == SQLITE_OK;
    if (!ok)
        Log(QStringLiteral("VACUUM failed: %1")
                .arg(db ? Utf8ToCString(sqlite3_errmsg(db)) : QStringLiteral("unknown error")));
    Log(QStringLiteral(" Leave autoVacuumDatabase"));
    return ok;
}

void DatabaseManage_sqlite::ShrinkIfNeeded()
{
    // Only a connection that was used has anything to give back; never connect just for this.
    if (!db)
        return;
    Log(QStringLiteral(" Enter ShrinkIfNeeded"));
    // An unreadable count gives 0, so a failed read never leads to a vacuum.
    auto readCount = [this](const char* sql) {
        PreparedStatement stmt(db, QString::fromLatin1(sql));
        return stmt.IsValid() && stmt.Step() == SQLITE_ROW ? stmt.Int(0) : 0;
    };
    const int pages = readCount("PRAGMA page_count;");
    const int freePages = readCount("PRAGMA freelist_count;");
    Log(QStringLiteral("Total pages: %1, Free pages: %2").arg(pages).arg(freePages));
    if (freePages > kShrinkFreePages)
        autoVacuumDatabase();
    Log(QStringLiteral(" Leave ShrinkIfNeeded"));
}

int DatabaseManage_sqlite::BeginTransaction()
{
    // The lock is taken first and, on success, held until the matching Commit or Rollback. Every
    // failure path unlocks, so the number of holds always equals transactionDepth.
    g_StoreWriteLock.lock();
    if (!db) {
        if (const int rc = ConnDataBase()) {
            g_StoreWriteLock.unlock();
            return rc;
        }
    }
    // The outermost level uses BEGIN IMMEDIATE, which takes SQLite's write lock at once, so a busy
    // store fails here after the busy timeout and not at a later write. Inner levels reuse one
    // savepoint name, and ROLLBACK TO and RELEASE act on the newest savepoint of that name.
    const int rc = Exec(transactionDepth == 0 ? "BEGIN IMMEDIATE TRANSACTION;" : "SAVEPOINT qv_nested;");
    if (rc != SQLITE_OK) {
        g_StoreWriteLock.unlock();
        return rc;
    }
    ++transactionDepth;
    return 0;
}

int DatabaseManage_sqlite::CommitTransaction()
{
    // Without an open level nothing is run and the lock is left alone.
    if (transactionDepth == 0)
        return SQLITE_MISUSE;
    // A failed outer COMMIT is rolled back so that the connection does not stay inside the
    // transaction. The depth and the lock are released even on failure, so each Begin is ended by
    // exactly one Commit or Rollback.
    int rc = Exec(transactionDepth == 1 ? "COMMIT TRANSACTION;" : "RELEASE qv_nested;");
    if (rc != SQLITE_OK && transactionDepth == 1)
        Exec("ROLLBACK TRANSACTION;");
    --transactionDepth;
    g_StoreWriteLock.unlock();
    return rc;
}

int DatabaseManage_sqlite::RollbackTransaction()
{
    if (transactionDepth == 0)
        return SQLITE_MISUSE;
    const int rc =
        Exec(transactionDepth == 1 ? "ROLLBACK TRANSACTION;" : "ROLLBACK TO qv_nested; RELEASE qv_nested;");
    --transactionDepth;
    g_StoreWriteLock.unlock();
    return rc;
}
