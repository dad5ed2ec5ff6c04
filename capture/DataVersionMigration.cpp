#include "capture/DataVersionMigration.h"

#include "capture/ImageFileGroup.h"
#include "core/FileBatch.h"
#include "core/FileReplacement.h"
#include "core/Folders.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/StoreBusy.h"
#include "store/StoreStartup.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

bool IsCaptureFile(const QString& name)
{
    static const QStringList kSuffixes{"jpg",  "jpeg", "png", "bmp", "tif",
                                       "tiff", "gif",  "pdf", "ofd", "xml"};
    return kSuffixes.contains(QFileInfo(name).suffix().toLower());
}

// Whether a row's image path names a file of the image library: the row was captured since, or
// moved already, and its picture is its own, whatever its original file was called.
bool NamesLibraryFile(const QString& path)
{
    for (const QString& library : {ImageLibraryFolder(), GetImageDataDir()})
        if (path.startsWith(library))
            return true;
    return IsInsideImageLibrary(QFileInfo(path).absolutePath());
}

// A file of the scratch folder and the image paths, outside the library, of the rows that name it
// as their original file.
struct ScratchFile {
    QString path;
    QString name;
    QStringList rowPaths;
    bool copyIsNew = false; // nothing had the copy's name in the library before
};

// One run over the scratch folder. A store that refuses an operation as busy ends the run's store
// work there: each further operation would cost the window another busy time-out.
class ImageMigration {
public:
    explicit ImageMigration(DatabaseManage_sqlite& store) : m_store(store), m_library(GetImageDataDir()) {}

    // The capture files that rows outside the library still name.
    QList<ScratchFile> FilesStillNamed(const QStringList& paths, const QStringList& names)
    {
        QList<ScratchFile> named;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (!IsCaptureFile(names[i]))
                continue;
            if (m_storeBusy) {
                Fail(paths[i], BusyReason());
                continue;
            }
            ScratchFile file{paths[i], names[i], {}};
            if (const int rc = m_store.GetImagePathsByOrigFileName(file.name, file.rowPaths))
                FailInStore(file.path, QStringLiteral("读取数据库失败 %1"), rc);
            file.rowPaths.removeIf(NamesLibraryFile);
            if (!file.rowPaths.isEmpty())
                named.append(file);
        }
        return named;
    }

    // The copies reach the disk before any row names them; a row moves only to a copy that got there.
    QList<ScratchFile> CopyIntoLibrary(const QList<ScratchFile>& files)
    {
        if (m_storeBusy) {
            for (const ScratchFile& file : files)
                Fail(file.path, BusyReason());
            return {};
        }
        FileBatch batch;
        QList<ScratchFile> copied;
        for (ScratchFile file : files) {
            file.copyIsNew = !QFileInfo::exists(m_library + file.name);
            if (FileReplacement::Copy(file.path, m_library + file.name))
                copied.append(file);
            else
                Fail(file.path, QStringLiteral("复制失败"));
        }
        const QStringList unplaced = batch.Finish();
        const QSet<QString> notOnDisk(unplaced.begin(), unplaced.end());
        QList<ScratchFile> placed;
        for (const ScratchFile& file : copied) {
            if (notOnDisk.contains(m_library + file.name))
                Fail(file.path, QStringLiteral("未能放入图片库"));
            else
                placed.append(file);
        }
        return placed;
    }

    // Points the rows at the copies: the number of files whose rows all moved. A new copy that no
    // row came to name goes again.
    int PointRowsAtCopies(const QList<ScratchFile>& files)
    {
        int moved = 0;
        for (const ScratchFile& file : files) {
            int rowsMoved = 0;
            if (m_storeBusy)
                Fail(file.path, BusyReason());
            else if (PointRowsAtCopy(file, rowsMoved))
                ++moved;
            if (rowsMoved == 0 && file.copyIsNew)
                QFile::remove(m_library + file.name);
        }
        return moved;
    }

    const QStringList& Failures() const { return m_failures; }

private:
    bool PointRowsAtCopy(const ScratchFile& file, int& rowsMoved)
    {
        for (const QString& rowPath : file.rowPaths) {
            if (const int rc = m_store.UpdateImagePathOfOrigFile(file.name, rowPath, m_library + file.name)) {
                FailInStore(file.path, QStringLiteral("更新数据库失败 %1"), rc);
                return false;
            }
            ++rowsMoved;
        }
        return true;
    }
    void FailInStore(const QString& path, const QString& reason, int rc)
    {
        if (StoreWasBusy(m_store, rc))
            m_storeBusy = true;
        Fail(path, reason.arg(rc));
    }
    void Fail(const QString& path, const QString& reason)
    {
        WriteLog(GetLogFilePath(), QStringLiteral("图片未能移入图片库: %1 (%2)\n").arg(path, reason));
        m_failures.append(path);
    }
    static QString BusyReason() { return QStringLiteral("数据库被占用，下次启动时再移"); }

    DatabaseManage_sqlite& m_store;
    const QString m_library;
    QStringList m_failures;
    bool m_storeBusy = false;
};

} // namespace

int MigrateOldImages(DatabaseManage_sqlite& store, const QString& foundVersion, const QString& programVersion,
                     QStringList* failed)
{
    if (CompareDottedVersions(foundVersion, programVersion) >= 0)
        return 0;
    QStringList paths, names;
    ListFilesInFolder(GetTempWorkDir(), paths, names);
    ImageMigration run(store);
    const int moved = run.PointRowsAtCopies(run.CopyIntoLibrary(run.FilesStillNamed(paths, names)));
    if (failed)
        *failed = run.Failures();
    return moved;
}
