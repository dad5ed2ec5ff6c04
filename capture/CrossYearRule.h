#pragma once

#include "core/records/InvoiceRecord.h"

#include <QDateTime>
#include <QString>

// The cross-year check ("跨年发票检测") on a record whose billing date reads year-month-day. Off:
// the check reads 0 "不检测". On: an invoice two or more years old, or from last year once the
// local clock `now` has reached the deadline (`monthDay` "MM-dd" of this year, local midnight),
// fails the check with "跨年发票" and examine state 1. A deadline without a valid month and day,
// or a billing date without a year before its first "-", marks nothing. Only the first check of
// that name changes; a record without one keeps its state.
void ApplyCrossYearRule(InvoiceRecord& record, bool enabled, const QString& monthDay, const QDateTime& now);
