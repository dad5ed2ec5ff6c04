#pragma once

#include "cloud/records/ReimbBillRecord.h"
#include "core/config/SystemSettingInfo.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The reasons of a form's previous rejection, read from its errorInfo; empty when the text is
// empty, not JSON or lacks the member.
struct PreviousRejectReasons {
    QString bill;
    QMap<QString, QString> fee;
};
PreviousRejectReasons ReadRejectReasons(const QString& errorInfo);

// One row of the approver's fee grid.
struct FeeCheckRow {
    QString feeType;
    QString previousReason;
    double sum = 0;
    QString sumText;   // "%.2f"
    QString quotaText; // the claimant's quota as the service gives it, or "无上限"
    bool overQuota = false;
};

// One row per fee type of the organisation, in its order, then one per further fee type that an
// invoice of the form carries (so no sum goes unseen). Attachment rows count nowhere; an invoice
// without a fee type counts towards the one the rules give it. Sums and quotas compare to the fen.
QList<FeeCheckRow> ComputeFeeCheckRows(const QStringList& feeTypes, const ReimbBillRecord& form,
                                       const PreviousRejectReasons& previous,
                                       const SystemSettingInfo& settings);
