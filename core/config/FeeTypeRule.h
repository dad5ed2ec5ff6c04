#pragma once

#include <QString>
#include <QStringList>

// One rule of a fee type: the invoice field it tests (its FieldName, or "发票类型" for the
// invoice type) and the values that match.
struct FeeTypeRule {
    QString name;
    QString fieldKey; // JSON key of the field; not used in matching
    QStringList fieldValue;

    bool operator==(const FeeTypeRule&) const = default;
};
