#pragma once

#include "core/config/OrgInvoiceSetups.h"
#include "core/records/InvoiceRecord.h"

#include <QDateTime>
#include <QString>

// The cross-year check ("跨年发票检测") on a record. Off: the check reads 0 "不检测". On: a
// cross-year invoice (IsCrossYearInvoice, `now` the local clock) fails the check with "跨年发票" and
// examine state 1; any other record keeps its results. Only the first check of that name
// changes; a record without one keeps its state.
void ApplyCrossYearRule(InvoiceRecord& record, bool enabled, const QString& monthDay, const QDateTime& now);

// The same rule on a verdict the service gave: it runs only while the organisation has it on, so
// it can add the cross-year failure but never clear or soften a failure.
void ApplyCrossYearRuleWhenOn(InvoiceRecord& record, const OrgInvoiceSetups& setups, const QDateTime& now);
