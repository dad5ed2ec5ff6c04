#pragma once

#include "cloud/ReimbBillWriter.h"
#include "core/config/SystemSettingInfo.h"
#include "core/records/InvoiceRecord.h"

#include <QList>

// The fee summary of an expense form: one line per fee type that has invoices, in the order of
// the organisation's fee types, then "其他费" and "差旅补贴" when the list lacks them. An invoice
// without a fee type takes the one its rules give. A fee type that no line names gets a line of
// its own after them, so the total always equals the claims.
QList<FeeSummaryLine> ComputeFeeSummary(const QList<InvoiceRecord>& invoices,
                                        const SystemSettingInfo& settings);
