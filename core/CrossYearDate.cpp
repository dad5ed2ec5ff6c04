/*
 * Decides whether an invoice is cross-year by comparing its billing year with now's year, using a
 * month-day deadline set in the current year.
 */
#include "core/CrossYearDate.h"

namespace {

// Local midnight of monthDay ("MM-dd") in year; invalid when the text names no real day.
QDateTime Deadline(const QString& monthDay, int year)
{
    bool monthOk = false;
    bool dayOk = false;
    const int month = monthDay.left(2).toInt(&monthOk);
    const int day = monthDay.mid(3, 2).toInt(&dayOk);
    if (!monthOk || !dayOk || month < 1 || month > 12 || day < 1 || day > 31)
        return {};
    // A day beyond its month, such as "02-30", passes the range check but gives an invalid QDate,
    // and so an invalid deadline.
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

} // namespace

bool IsCrossYearInvoice(const QString& billingDate, const QString& monthDay, const QDateTime& now)
{
    const qsizetype dash = billingDate.indexOf(u'-');
    if (dash < 1)
        return false;
    bool yearOk = false;
    const int year = billingDate.left(dash).toInt(&yearOk);
    const int currentYear = now.isValid() ? now.date().year() : 0;
    if (!yearOk || currentYear <= year)
        return false;
    const QDateTime deadline = Deadline(monthDay, currentYear);
    if (!deadline.isValid())
        return false;
    return currentYear - year >= 2 || now >= deadline;
}
