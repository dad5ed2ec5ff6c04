/*
 * Provides the fixtures the store tests share. These are a temporary program folder holding a copy
 * of the built template database, and a store that each test connects and upgrades on first use.
 * Alongside them are a plain SQLite connection to the same per-user file for seeding and
 * inspecting rows, and a probe of the global write lock from another thread. StoreTest builds its
 * program-folder guard in the constructor, before Store() first connects.
 */
#include "StoreTestSupport.h"

#include "core/Folders.h"
#include "core/ProgramDir.h"
#include "store/StoreStartup.h"
#include "store/StoreWriteLock.h"

#include "QvTreePaths.h"
#include <QFile>
#include <future>

namespace storetest {

QString StorePath()
{
    return GetAppDataDir() + QStringLiteral("/LumdrakePro.db");
}

QString ProgramFolderWithTemplate()
{
    const QString folder = qvtest::MakeTempFolder(QStringLiteral("program"));
    const QString source = QString::fromUtf8(QV_BIN_DIR) + QStringLiteral("/LumdrakePro.db");
    // A failed copy is reported through gtest, but the folder is still returned.
    EXPECT_TRUE(QFile::copy(source, folder + QStringLiteral("/LumdrakePro.db"))) << source.toStdString();
    return folder;
}

bool WriteLockIsFree()
{
    // The probe runs on a new thread and get() blocks until it answers; a successful try is
    // released at once, so the lock is left as it was found.
    return std::async(std::launch::async,
                      [] {
                          if (!g_StoreWriteLock.try_lock())
                              return false;
                          g_StoreWriteLock.unlock();
                          return true;
                      })
        .get();
}

RawDb::RawDb(const QString& path)
{
    EXPECT_EQ(
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        SQLITE_OK);
    // Waits up to 5000 ms on a locked file instead of failing at once, since the store's own
    // connection writes the same file.
    sqlite3_busy_timeout(db, 5000);
}

RawDb::~RawDb()
{
    sqlite3_close_v2(db);
}

void RawDb::Exec(const QString& sql) const
{
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << " in " << sql.toStdString();
    sqlite3_free(error);
}

QVariant RawDb::Value(const QString& sql) const
{
    PreparedStatement stmt(db, sql);
    EXPECT_TRUE(stmt.IsValid()) << sqlite3_errmsg(db) << " in " << sql.toStdString();
    // No row and a NULL first column both give an invalid QVariant.
    if (stmt.Step() != SQLITE_ROW || stmt.IsNull(0))
        return {};
    // Integer columns come back as qlonglong and every other type as text.
    if (sqlite3_column_type(stmt.get(), 0) == SQLITE_INTEGER)
        return QVariant::fromValue<qlonglong>(stmt.Int64(0));
    return stmt.Text(0);
}

QStringList RawDb::Column(const QString& sql) const
{
    PreparedStatement stmt(db, sql);
    EXPECT_TRUE(stmt.IsValid()) << sqlite3_errmsg(db) << " in " << sql.toStdString();
    QStringList values;
    while (stmt.Step() == SQLITE_ROW)
        values << (stmt.IsNull(0) ? QStringLiteral("<null>") : stmt.Text(0));
    return values;
}

qint64 RawDb::Insert(const QString& table, const QVariantMap& values) const
{
    QStringList marks;
    // One placeholder per column. QVariantMap iterates in sorted key order, so keys() and the
    // value loop below agree and each value binds to its own column.
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    PreparedStatement stmt(
        db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, values.keys().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    EXPECT_TRUE(stmt.IsValid()) << sqlite3_errmsg(db);
    int index = 1;
    for (const QVariant& value : values) {
        // An invalid value binds NULL, Int and LongLong bind as integers, and any other type binds
        // as its string form.
        if (!value.isValid())
            stmt.BindNull(index);
        else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
            stmt.BindInt(index, value.toLongLong());
        else
            stmt.BindText(index, value.toString());
        ++index;
    }
    EXPECT_EQ(stmt.Step(), SQLITE_DONE) << sqlite3_errmsg(db);
    // The rowid this connection assigned to the inserted row.
    return sqlite3_last_insert_rowid(db);
}

StoreTest::StoreTest() : programDir(std::make_unique<qvtest::ProgramDirGuard>(ProgramFolderWithTemplate())) {}

StoreTest::~StoreTest() = default;

DatabaseManage_sqlite& StoreTest::Store()
{
    // Created on first call and reused for the rest of the test; the startup upgrade with the
    // program version runs before any test touches the schema.
    if (!store) {
        store = std::make_unique<DatabaseManage_sqlite>();
        EXPECT_EQ(store->ConnDataBase(), 0);
        EXPECT_EQ(RunStoreStartupUpgrade(*store, QString::fromLatin1(kProgramVersion)), 0);
    }
    return *store;
}

} // namespace storetest
