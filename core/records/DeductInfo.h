/*
 * A plain value record for one deduction rule, compared member by member.
 */
#pragma once

#include <QString>
#include <QStringList>

// One deduction rule.
struct DeductInfo {
    int use = 0;
    QString one;
    QStringList two;

    bool operator==(const DeductInfo&) const = default;
};
