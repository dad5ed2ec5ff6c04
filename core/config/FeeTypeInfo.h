#pragma once

#include "core/config/FeeTypeRule.h"

#include <QList>
#include <QString>

// One fee type of the organisation with its rules.
struct FeeTypeInfo {
    QString key; // the fee type's name
    QList<FeeTypeRule> value;

    bool operator==(const FeeTypeInfo&) const = default;
};
