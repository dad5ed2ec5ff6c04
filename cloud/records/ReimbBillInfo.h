#pragma once

#include "cloud/records/ReimbFeeLine.h"
#include "cloud/records/ReimbSubsidy.h"
#include "core/records/AllopatryLeg.h"

#include <QList>
#include <QString>

// The travel details of a travel form: legs, subsidy, fee lines and their totals. Amounts are
// plain decimal numbers as text.
struct ReimbBillInfo {
    QList<AllopatryLeg> allopatry;
    ReimbSubsidy subsidy;
    QList<ReimbFeeLine> fee;
    int allopatryCount = 0;
    QString allopatryAmount;
    int subsidyCount = 0;
    QString subsidyAmount;
    int feeCount = 0;
    QString feeAmount;

    bool operator==(const ReimbBillInfo&) const = default;
};
