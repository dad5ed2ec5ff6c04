#include "capture/DataVersionMigration.h"

#include "capture/ImageFileGroup.h"
#include "core/DiskRoom.h"
#include "core/FileBatch.h"
#include "core/FileReplacement.h"
#include "core/Folders.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/StoreBusy.h"
#include "store/StoreStartup.h"
#include "store/StoreTransaction.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <sqlite3.h>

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

// Whether a row's image path names the scratch file itself, after its last "/" or "" (older
// versions wrote either). Rows captured since carry time names, in whatever folder was the library
// then: such a row keeps its picture even where its original file had the scratch file's name.
bool NamesScratchFile(const QString& path, const QString& name)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1) == name;
}

// Whether two files hold the same bytes; a file that cannot be read holds none.
bool SameBytes(const QString& firstPath, const QString& secondPath)
{
    QFile first(firstPath), second(secondPath);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) ||
        first.size() != second.size())
        return false;
    constexpr qint64 kBlock = 1 << 20;
    while (!first.atEnd()) {
        const QByteArray block = first.read(kBlock);
        if (block.isEmpty() || block != second.read(kBlock))
            return false;
    }
    return true;
}

// Whether a row's image path names a picture of its own: a file there, not the scratch file, with
// other bytes. The row was captured from another file of the same name; a copy of the scratch
// file, or a path that names nothing any more, is the old row's picture.
bool NamesOtherPicture(const QString& rowPath, const QString& scratchPath)
{
    const QFileInfo named(rowPath);
    return named.exists() && named.canonicalFilePath() != QFileInfo(scratchPath).canonicalFilePath() &&
           !SameBytes(rowPath, scratchPath);
}

// A copy leaves room for the store's own writes: a disk filled to the last byte fails the commit,
// and with it every copy of the run.
constexpr qint64 kRoomKept = 16 << 20;

// A file of the scratch folder and the image paths of the old rows that still name it.
struct ScratchFile {
    QString path;
    QString name;
    QStringList rowPaths;
    bool copyIsNew = false; // nothing had the copy's name in the library before
};

// One run over the scratch folder, inside one write transaction on the store.
class ImageMigration {
public:
    explicit ImageMigration(DatabaseManage_sqlite& store) : m_store(store), m_library(GetImageDataDir()) {}

    // The number of files moved. Nothing is copied before the store is ours: held by another
    // program past its busy time-out, it costs one wait and no file. The rows change only with the
    // commit, after their copies reached the disk.
    int Run(const QStringList& paths, const QStringList& names)
    {
        StoreTransaction transaction(m_store);
        if (const int rc = transaction.BeginResult()) {
            for (qsizetype i = 0; i < paths.size(); ++i)
                if (IsCaptureFile(names[i]))
                    FailInStore(paths[i], QStringLiteral("读取数据库失败 %1"), rc);
            return 0;
        }
        const QList<ScratchFile> placed = CopyIntoLibrary(FilesStillNamed(paths, names));
        QList<ScratchFile> unnamed; // new copies no row came to name
        const int moved = PointRowsAtCopies(placed, unnamed);
        const int rc = transaction.Commit();
        if (rc != 0) {
            unnamed.clear(); // no row names any new copy now
            for (const ScratchFile& file : placed) {
                FailInStore(file.path, QStringLiteral("提交数据库失败 %1"), rc);
                if (file.copyIsNew)
                    unnamed.append(file);
            }
        }
        RemoveCopies(unnamed);
        return rc == 0 ? moved : 0;
    }

    const QStringList& Failures() const { return m_failures; }
    // The library, when the run stopped copying for want of room there; empty otherwise.
    QString LibraryWithoutRoom() const { return m_noRoom ? m_library : QString(); }

private:
    // The capture files that old rows still name.
    QList<ScratchFile> FilesStillNamed(const QStringList& paths, const QStringList& names)
    {
        QList<ScratchFile> named;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (!IsCaptureFile(names[i]))
                continue;
            ScratchFile file{paths[i], names[i], {}};
            if (const int rc = m_store.GetImagePathsOfFile(file.name, file.path, file.rowPaths))
                FailInStore(file.path, QStringLiteral("读取数据库失败 %1"), rc);
            file.rowPaths.removeIf([&file](const QString& rowPath) { return !IsOldRowPath(file, rowPath); });
            if (!file.rowPaths.isEmpty())
                named.append(file);
        }
        return named;
    }
    // Whether a row of the file's name or path is an old row of that file: outside the library, its
    // path ends in the file's name and names no picture of its own. So one that names the file in
    // the scratch folder is, whatever its original file (a rendered OFD page, a further page).
    static bool IsOldRowPath(const ScratchFile& file, const QString& rowPath)
    {
        if (NamesLibraryFile(rowPath) || !NamesScratchFile(rowPath, file.name))
            return false;
        if (!NamesOtherPicture(rowPath, file.path))
            return true;
        WriteLog(GetLogFilePath(),
                 QStringLiteral("旧记录保留自己的图片: %1 (与 %2 内容不同)\n").arg(rowPath, file.path));
        return false;
    }

    // The copies reach the disk before any row names them; a row moves only to a copy that got there.
    // Copying stops at the first file the library has no room for: the files after it are not tried.
    QList<ScratchFile> CopyIntoLibrary(const QList<ScratchFile>& files)
    {
        FileBatch batch;
        QList<ScratchFile> copied;
        for (ScratchFile file : files) {
            m_noRoom = m_noRoom || !FitsInLibrary(file.path);
            if (m_noRoom) {
                Fail(file.path, QStringLiteral("磁盘空间不足，未复制"));
                continue;
            }
            file.copyIsNew = !QFileInfo::exists(m_library + file.name);
            if (FileReplacement::Copy(file.path, m_library + file.name))
                copied.append(file);
            else
                Fail(file.path, QStringLiteral("复制失败"));
            m_noRoom = batch.FoundNoRoom();
        }
        QSet<QString> notOnDisk;
        for (const FileBatch::Failure& failure : batch.FinishWithReasons()) {
            notOnDisk.insert(failure.target);
            m_noRoom = m_noRoom || failure.noRoom;
        }
        QList<ScratchFile> placed;
        for (const ScratchFile& file : copied) {
            if (notOnDisk.contains(m_library + file.name))
                Fail(file.path, QStringLiteral("未能放入图片库"));
            else
                placed.append(file);
        }
        return placed;
    }

    // Whether the file's copy fits in the library, with the room kept left over; a disk that does
    // not say is taken to have room.
    bool FitsInLibrary(const QString& path) const
    {
        const qint64 room = DiskRoom::Available(m_library);
        return room < 0 || room - kRoomKept >= QFileInfo(path).size();
    }

    // Points the rows at the copies: the number of files whose rows all moved. A new copy that no
    // row came to name is listed in unnamed.
    int PointRowsAtCopies(const QList<ScratchFile>& files, QList<ScratchFile>& unnamed)
    {
        int moved = 0;
        for (const ScratchFile& file : files) {
            // The store rolled the run back (as a failed write may): a row changed now would stay
            // changed while the commit fails and its copy goes.
            if (sqlite3_get_autocommit(m_store.Handle()))
                break;
            int rowsMoved = 0;
            if (PointRowsAtCopy(file, rowsMoved))
                ++moved;
            if (rowsMoved == 0 && file.copyIsNew)
                unnamed.append(file);
        }
        return moved;
    }
    // The rows that name the file in the scratch folder move whatever their original file; the
    // others only where they were captured under its name.
    bool PointRowsAtCopy(const ScratchFile& file, int& rowsMoved)
    {
        const QString copy = m_library + file.name;
        for (const QString& rowPath : file.rowPaths) {
            const int rc = rowPath == file.path ? m_store.UpdateImagePath(rowPath, copy)
                                                : m_store.UpdateImagePathOfOrigFile(file.name, rowPath, copy);
            if (rc != 0) {
                FailInStore(file.path, QStringLiteral("更新数据库失败 %1"), rc);
                return false;
            }
            ++rowsMoved;
        }
        return true;
    }
    void RemoveCopies(const QList<ScratchFile>& files) const
    {
        for (const ScratchFile& file : files)
            QFile::remove(m_library + file.name);
    }
    void FailInStore(const QString& path, const QString& reason, int rc)
    {
        Fail(path,
             StoreWasBusy(m_store, rc) ? QStringLiteral("数据库被占用，下次启动时再移") : reason.arg(rc));
    }
    void Fail(const QString& path, const QString& reason)
    {
        WriteLog(GetLogFilePath(), QStringLiteral("图片未能移入图片库: %1 (%2)\n").arg(path, reason));
        m_failures.append(path);
    }

    DatabaseManage_sqlite& m_store;
    const QString m_library;
    QStringList m_failures;
    bool m_noRoom = false; // the library had no room for a file: copying stopped there
};

} // namespace

int MigrateOldImages(DatabaseManage_sqlite& store, const QString& foundVersion, const QString& programVersion,
                     QStringList* failed, QString* libraryWithoutRoom)
{
    if (CompareDottedVersions(foundVersion, programVersion) >= 0)
        return 0;
    QStringList paths, names;
    ListFilesInFolder(GetTempWorkDir(), paths, names);
    ImageMigration run(store);
    const int moved = run.Run(paths, names);
    if (failed)
        *failed = run.Failures();
    if (libraryWithoutRoom)
        *libraryWithoutRoom = run.LibraryWithoutRoom();
    return moved;
}
