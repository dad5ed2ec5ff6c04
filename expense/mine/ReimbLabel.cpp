/*
 * Labels a new form as claimant + month + kind, numbered above the highest "(n)" among existing
 * labels that contain that stem.
 */
#include "expense/mine/ReimbLabel.h"

namespace {

// 1 + the number between the label's first "(" and first ")", else 1.
int NextNumberAfter(const QString& label)
{
    const int open = label.indexOf(QLatin1Char('('));
    const int close = label.indexOf(QLatin1Char(')'));
    if (open < 0 || close < 0)
        return 1;
    return 1 + label.mid(open + 1, close - open - 1).toInt();
}

} // namespace

QString MakeReimbLabel(const QString& claimant, const QString& month, const QString& kind,
                       const QList<ReimbBillRecord>& existing)
{
    const QString stem = claimant + month + kind;
    // Labels "S" and "S(2)" give 1 and 3, so the result is "S(3)"; when no label contains the
    // stem, next stays 0 and the bare stem is returned.
    int next = 0;
    for (const ReimbBillRecord& form : existing)
        if (form.billName.contains(stem))
            next = qMax(next, NextNumberAfter(form.billName));
    return next > 0 ? QStringLiteral("%1(%2)").arg(stem).arg(next) : stem;
}
