#pragma once

#include "cloud/records/ReimbBillRecord.h"

#include <QList>
#include <QString>

// A named group of forms in a search result.
struct ReimbBillGroup {
    QString name;
    QList<ReimbBillRecord> bills;
};
