#pragma once

#include <QString>

// The result of one cloud check of a recognised invoice.
struct InvoiceCheckResult {
    enum Code { NotRun = 0, Passed = 1, Failed = 2, IgnoredWarning = 5 };

    int code = NotRun;
    QString name; // the check's Chinese label
    QString msg;

    bool operator==(const InvoiceCheckResult&) const = default;
};
