#include "capture/DataVersionMigration.h"

#include "core/FileBatch.h"
#include "core/FileReplacement.h"
#include "core/Folders.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/StoreStartup.h"

#include <QFileInfo>

namespace {

bool IsCaptureFile(const QString& name)
{
    static const QStringList kSuffixes{"jpg",  "jpeg", "png", "bmp", "tif",
                                       "tiff", "gif",  "pdf", "ofd", "xml"};
    return kSuffixes.contains(QFileInfo(name).suffix().toLower());
}

} // namespace

int MigrateOldImages(DatabaseManage_sqlite& store, const QString& foundVersion, const QString& programVersion)
{
    if (CompareDottedVersions(foundVersion, programVersion) >= 0)
        return 0;
    QStringList paths, names;
    ListFilesInFolder(GetTempWorkDir(), paths, names);
    const QString library = GetImageDataDir();
    // The copies reach the disk before any row names them; a row moves only to a copy that got there.
    FileBatch batch;
    QStringList copied;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        bool used = false;
        if (IsCaptureFile(names[i]) && store.IsOrigFileNameUsed(names[i], used) == 0 && used &&
            FileReplacement::Copy(paths[i], library + names[i]))
            copied.append(names[i]);
    }
    const QStringList failed = batch.Finish();
    int moved = 0;
    for (const QString& name : copied) {
        if (failed.contains(library + name))
            continue;
        store.UpdateImagePathByOrigFileName(library + name, name);
        ++moved;
    }
    return moved;
}
