/*
 * Creates a scratch file named by the local time to the second, then milliseconds padded to at
 * least two digits.
 */
#include "entry/purchase/PurchaseScratch.h"

#include "cloud/ScratchFile.h"

#include <QDateTime>

QString NewScratchFile(const QString& extension)
{
    const QDateTime now = QDateTime::currentDateTime();
    return CreateScratchFile(now.toString(QStringLiteral("yyyyMMddhhmmss")) +
                                 QString::asprintf("%.2d", now.time().msec()),
                             extension);
}
