#pragma once

#include <QDateTime>
#include <QString>

// Whether an invoice billed on billingDate (year, "-", month, "-", day) counts as cross-year at
// the local time now: two or more years old, or from last year once now has reached the deadline
// (monthDay "MM-dd" of this year, local midnight). A deadline without a valid month and day, a
// billing date without a year before its first "-", or an unreadable clock counts as not.
bool IsCrossYearInvoice(const QString& billingDate, const QString& monthDay, const QDateTime& now);
