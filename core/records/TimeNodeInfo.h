#pragma once

#include <QStringList>

// One month of the invoice archive with the days that hold invoices.
struct TimeNodeInfo {
    int orgId = 0;
    int id = 0;
    int yeared = 0;
    int monthed = 0;
    QStringList days;

    bool operator==(const TimeNodeInfo&) const = default;
};
