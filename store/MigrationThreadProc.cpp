/*
 * Runs the one-time copy of the legacy database into the store file in the per-user folder and
 * reports back through IMigrationHost. On failure the user is told and the legacy file stays in
 * place. On success an existing legacy file is renamed to the migrated name, and a failed rename
 * is only logged with errno. ClearBusyFlags runs on every path, and the result is 0.
 */
#include "store/MigrationThreadProc.h"

#include "core/Folders.h"
#include "store/AccessToSqliteMigrator.h"
#include "store/StoreSchema.h"

#include <QFile>
#include <cerrno>
#include <cstdio>

QString LegacyDatabasePath()
{
    return GetAppDataDir() + QStringLiteral("/LumdrakePro.mdb");
}

QString MigratedLegacyDatabasePath()
{
    return GetAppDataDir() + QStringLiteral("/LumdrakePro-成功副本.mdb");
}

int MigrationThreadProc(IMigrationHost& host, ILegacyDatabase& legacy)
{
    AccessToSqliteMigrator migrator(legacy);
    const QString legacyPath = LegacyDatabasePath();
    const QString storePath =
        GetAppDataDir() + QLatin1Char('/') + QLatin1String(StoreSchema::kDatabaseFileName);
    if (migrator.MigrateDatabase(legacyPath, storePath) != 0) {
        host.ShowMigrationFailure(QStringLiteral("旧数据库迁移失败，请联系客服！"));
    } else if (QFile::exists(legacyPath)) {
        const QString moved = MigratedLegacyDatabasePath();
        // rename() replaces an older copy in one step.
        if (std::rename(QFile::encodeName(legacyPath).constData(), QFile::encodeName(moved).constData()) != 0)
            WriteLog(GetAppDataDir() + QStringLiteral("/log.txt"),
                     QStringLiteral("MoveFileEx 失败，错误码：%1").arg(errno));
    }
    host.ClearBusyFlags();
    return 0;
}
