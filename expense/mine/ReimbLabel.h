#pragma once

#include "cloud/records/ReimbBillRecord.h"

#include <QList>
#include <QString>

// A new form's label: claimant + month + kind, numbered "(n)" one above the highest number among
// the existing labels of that stem (a label of the stem without a number counts as 0).
QString MakeReimbLabel(const QString& claimant, const QString& month, const QString& kind,
                       const QList<ReimbBillRecord>& existing);
