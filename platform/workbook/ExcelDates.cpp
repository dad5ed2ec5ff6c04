/*
 * Converts between spreadsheet serial day numbers and calendar dates in both the 1900 and 1904
 * systems. The 1900 system counts a fictitious 1900-02-29 as serial 60, so dates before and after
 * it use base dates one day apart. Unpack reads only the whole-day part, while Serial adds the
 * time of day as a fraction.
 */
#include "platform/workbook/ExcelDates.h"

#include <QDate>
#include <QTime>
#include <cmath>

namespace ExcelDates {

namespace {
constexpr int kPhantomLeapDay = 60; // 1900-02-29, which never was
constexpr double kSecondsPerDay = 86400.0;
} // namespace

bool Unpack(double serial, bool date1904, int& year, int& month, int& day)
{
    // NaN, infinities, negative serials and serials above 3e6 are refused.
    if (!std::isfinite(serial) || serial < 0 || serial > 3e6)
        return false;
    const qint64 days = qint64(std::floor(serial));
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days == kPhantomLeapDay) {
        year = 1900, month = 2, day = 29;
        return true;
    } else if (days < kPhantomLeapDay) {
        // In the 1900 system serial 0 is refused, while in the 1904 system 0 is 1904-01-01.
        if (days < 1)
            return false;
        // Serial 1 gives 1900-01-01 and serial 59 gives 1900-02-28.
        date = QDate(1899, 12, 31).addDays(days);
    } else {
        // The base moves back one day to skip the phantom day: serial 61 gives 1900-03-01.
        date = QDate(1899, 12, 30).addDays(days);
    }
    year = date.year(), month = date.month(), day = date.day();
    return true;
}

double Serial(const QDate& date, const QTime& time, bool date1904)
{
    double days = 0;
    if (date1904)
        days = double(QDate(1904, 1, 1).daysTo(date));
    else if (date < QDate(1900, 3, 1))
        days = double(QDate(1899, 12, 31).daysTo(date));
    else
        days = double(QDate(1899, 12, 30).daysTo(date));
    // The time adds the fraction of a day, so 12:00 adds 43200/86400 = 0.5. An invalid time adds
    // nothing, and no date maps to serial 60.
    return days + (time.isValid() ? QTime(0, 0).secsTo(time) / kSecondsPerDay : 0.0);
}

} // namespace ExcelDates
