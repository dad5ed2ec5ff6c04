#pragma once

#include "core/config/SystemSettingInfo.h"
#include "core/records/InvoiceRecord.h"

#include <QString>

// The summary of an invoice under review: date, amounts and reason; expanded, also its type and
// every further field (the type by name, the seal and tax state in words).
QString ReviewInfoText(const InvoiceRecord& invoice, bool expanded, const SystemSettingInfo& settings);
