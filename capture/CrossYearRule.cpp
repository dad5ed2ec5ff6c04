#include "capture/CrossYearRule.h"

#include "core/CodeTables.h"

namespace {

InvoiceCheckResult* FirstCrossYearCheck(InvoiceRecord& record)
{
    for (InvoiceCheckResult& check : record.linkInfo)
        if (check.name == QStringLiteral("跨年发票检测"))
            return &check;
    return nullptr;
}

// Local midnight of monthDay ("MM-dd") in year; invalid when the text names no real day.
QDateTime Deadline(const QString& monthDay, int year)
{
    bool monthOk = false;
    bool dayOk = false;
    const int month = monthDay.left(2).toInt(&monthOk);
    const int day = monthDay.mid(3, 2).toInt(&dayOk);
    if (!monthOk || !dayOk || month < 1 || month > 12 || day < 1 || day > 31)
        return {};
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

} // namespace

void ApplyCrossYearRule(InvoiceRecord& record, bool enabled, const QString& monthDay, const QDateTime& now)
{
    InvoiceCheckResult* check = FirstCrossYearCheck(record);
    if (!check)
        return;
    if (!enabled) {
        check->code = InvoiceCheckResult::NotRun;
        check->msg = QStringLiteral("不检测");
        return;
    }
    const qsizetype dash = record.billingDate.indexOf(u'-');
    if (dash < 1)
        return;
    bool yearOk = false;
    const int year = record.billingDate.left(dash).toInt(&yearOk);
    const int currentYear = now.isValid() ? now.date().year() : 0;
    if (!yearOk || currentYear <= year)
        return;
    const QDateTime deadline = Deadline(monthDay, currentYear);
    if (!deadline.isValid())
        return;
    if (currentYear - year >= 2 || now >= deadline) {
        check->code = InvoiceCheckResult::Failed;
        check->msg = QStringLiteral("跨年发票");
        record.examineState = kExamineFailed;
    }
}
