#include "core/image/ImageFiles.h"

#include "core/Folders.h"

#include <QFile>
#include <QSaveFile>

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
    if (bytes.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void ReportImageFailure(const QString& reason)
{
    WriteLog(GetLogFilePath(), reason);
}
