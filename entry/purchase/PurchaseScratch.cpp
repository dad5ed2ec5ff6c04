#include "entry/purchase/PurchaseScratch.h"

#include "core/Folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

QString NewScratchFile(const QString& extension)
{
    const QString folder = GetTempWorkDir();
    QDir().mkpath(folder);
    const QDateTime now = QDateTime::currentDateTime();
    const QString stem =
        now.toString(QStringLiteral("yyyyMMddhhmmss")) + QString::asprintf("%.2d", now.time().msec());
    for (int n = 0; n < 1000; ++n) {
        const QString name = n == 0 ? stem : stem + u'_' + QString::number(n);
        QFile file(QDir(folder).filePath(name + extension));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
    }
    return {};
}
