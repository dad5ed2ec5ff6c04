/*
 * Creates files under names that no existing file holds, and splits paths into stem and extension.
 * CreateNewFile tries stem, then stem_1, stem_2 and so on, opening each with NewOnly so that a
 * file already there is never reused. CreateScratchFile puts the file in the temp work folder and
 * limits it to the owner. CopyToScratch fills such a file with a source's bytes.
 */
#include "cloud/ScratchFile.h"

#include "core/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Covers stem plus stem_1 to stem_999; after that the empty text is returned.
constexpr int kMaxNameAttempts = 1000;
}

QString CreateNewFile(const QString& folder, const QString& stem, const QString& suffix)
{
    const QDir dir(folder);
    dir.mkpath(QStringLiteral("."));
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        const QString name = attempt == 0 ? stem + suffix : stem + u'_' + QString::number(attempt) + suffix;
        QFile file(dir.filePath(name));
        // NewOnly fails when the file exists, so the check and the creation are one step. The file
        // closes when the QFile goes out of scope and stays on disk, empty.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
    }
    return {};
}

QString CreateScratchFile(const QString& stem, const QString& suffix)
{
    const QString path = CreateNewFile(GetTempWorkDir(), stem, suffix);
    if (!path.isEmpty())
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

QString CopyToScratch(const QString& source, const QString& stem, const QString& suffix)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QString path = CreateScratchFile(stem, suffix);
    if (path.isEmpty())
        return {};
    QFile out(path);
    // The copy counts only when the bytes written equal the source size; otherwise the scratch
    // file is deleted.
    if (!out.open(QIODevice::WriteOnly) || out.write(in.readAll()) != in.size()) {
        out.remove();
        return {};
    }
    return path;
}

QString FileExtension(const QString& path)
{
    // Only the file name is searched, so a dot in a folder is ignored. "/a.b/c" gives "",
    // "y.tar.gz" gives ".gz", and ".bashrc" gives ".bashrc".
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

QString PathWithoutExtension(const QString& path)
{
    return path.left(path.size() - FileExtension(path).size());
}
