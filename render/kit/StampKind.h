#pragma once

#include <QString>

struct InvoiceRecord;

// The tax-status stamp of a record for the image pages, from its first "state" item: "3" -> 1
// (red-reversed), "7" -> 2 (partly), "8" -> 3 (fully), "2" -> 4 (void), anything else 0.
int StampKindOfRecord(const InvoiceRecord& record);

// The stamp kind of one "state" value.
int StampKindOfState(const QString& state);

// The art file of a stamp kind ("ImageRedDash.png" ...); empty for 0 and unknown kinds.
QString StampFileName(int kind);
