/*
 * Small file helpers for the image code. The read helpers tell a file that cannot be opened (a
 * null array) from one that is empty (an empty, non-null array). Writes go through
 * FileReplacement, and failures are logged to the program's log file.
 */
#include "core/image/ImageFiles.h"

#include "core/FileReplacement.h"
#include "core/Folders.h"

#include <QFile>

bool PathEndsWith(const QString& path, const char* ext3)
{
    return path.size() >= 3 && path.right(3).compare(QLatin1String(ext3), Qt::CaseInsensitive) == 0;
}

QByteArray ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.readAll();
    // readAll can give a null array for an empty file. An empty non-null array keeps "read but
    // empty" apart from "could not open".
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

QByteArray ReadFileStart(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.read(size);
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    // Empty data is refused before anything touches the target file.
    return !bytes.isEmpty() && FileReplacement::Write(path, bytes);
}

void ReportImageFailure(const QString& reason)
{
    WriteLog(GetLogFilePath(), reason);
}
