#include "capture/DataVersionMigration.h"

#include "core/FileBatch.h"
#include "core/FileReplacement.h"
#include "core/Folders.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/StoreStartup.h"

#include <QFileInfo>
#include <QSet>

namespace {

bool IsCaptureFile(const QString& name)
{
    static const QStringList kSuffixes{"jpg",  "jpeg", "png", "bmp", "tif",
                                       "tiff", "gif",  "pdf", "ofd", "xml"};
    return kSuffixes.contains(QFileInfo(name).suffix().toLower());
}

} // namespace

int MigrateOldImages(DatabaseManage_sqlite& store, const QString& foundVersion, const QString& programVersion,
                     QStringList* failed)
{
    if (CompareDottedVersions(foundVersion, programVersion) >= 0)
        return 0;
    QStringList paths, names;
    ListFilesInFolder(GetTempWorkDir(), paths, names);
    const QString library = GetImageDataDir();
    QStringList failures;
    const auto fail = [&failures](const QString& path, const QString& reason) {
        WriteLog(GetLogFilePath(), QStringLiteral("图片未能移入图片库: %1 (%2)\n").arg(path, reason));
        failures.append(path);
    };
    // The copies reach the disk before any row names them; a row moves only to a copy that got there.
    FileBatch batch;
    QList<qsizetype> copied;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (!IsCaptureFile(names[i]))
            continue;
        bool used = false;
        if (const int rc = store.IsOrigFileNameUsed(names[i], used))
            fail(paths[i], QStringLiteral("读取数据库失败 %1").arg(rc));
        else if (used && !FileReplacement::Copy(paths[i], library + names[i]))
            fail(paths[i], QStringLiteral("复制失败"));
        else if (used)
            copied.append(i);
    }
    const QStringList unplaced = batch.Finish();
    const QSet<QString> notOnDisk(unplaced.begin(), unplaced.end());
    int moved = 0;
    for (const qsizetype i : copied) {
        if (notOnDisk.contains(library + names[i]))
            fail(paths[i], QStringLiteral("未能放入图片库"));
        else if (const int rc = store.UpdateImagePathByOrigFileName(library + names[i], names[i]))
            fail(paths[i], QStringLiteral("更新数据库失败 %1").arg(rc));
        else
            ++moved;
    }
    if (failed)
        *failed = failures;
    return moved;
}
