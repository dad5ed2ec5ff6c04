#pragma once

#include <QString>

#include "core/records/InvoiceRecord.h"
#include "shell/ScanSettings.h"

// The row of a captured page until it is recognised: "审核中...", type 99, amounts "0.00".
InvoiceRecord PlaceholderRecord(const QString& path, const QString& origName, int inputWay);
