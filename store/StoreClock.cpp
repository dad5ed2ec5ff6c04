/*
 * Adds eight hours to UTC and takes the date, so the day turns at midnight UTC+8.
 */
#include "store/StoreClock.h"

#include <QDateTime>

QString StoreToday()
{
    constexpr int kChinaOffsetSeconds = 8 * 3600;
    return QDateTime::currentDateTimeUtc()
        .addSecs(kChinaOffsetSeconds)
        .date()
        .toString(QStringLiteral("yyyy-MM-dd"));
}
