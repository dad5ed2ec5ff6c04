#pragma once

#include "core/records/InvoiceRecord.h"

#include <QDateTime>
#include <QString>

// The organisation's cross-year rule ("跨年发票检测"): an invoice two or more years old, or one of
// the previous year once the deadline of this year has come, is a cross-year invoice.

// Whether an invoice of billingDate ("yyyy-MM-dd") is cross-year at the local time now, with the
// deadline monthDay ("MM-dd"). A date without a year before its first "-" never is.
bool IsCrossYearInvoice(const QString& billingDate, const QString& monthDay, const QDateTime& now);

// For an organisation whose rule is on: marks a cross-year record's first "跨年发票检测" check
// with code 2 and "跨年发票" and sets its examine state to 1 ("审核失败"). A record without that
// check keeps its state. True when the record was marked.
bool ApplyCrossYearRule(InvoiceRecord& record, const QString& monthDay, const QDateTime& now);
