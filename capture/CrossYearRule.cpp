#include "capture/CrossYearRule.h"

#include "core/CodeTables.h"

bool IsCrossYearInvoice(const QString& billingDate, const QString& monthDay, const QDateTime& now)
{
    const qsizetype dash = billingDate.indexOf(u'-');
    if (dash < 1)
        return false;
    const int year = billingDate.left(dash).toInt();
    const int currentYear = now.isValid() ? now.date().year() : 0;
    if (currentYear <= year)
        return false;
    if (currentYear - year >= 2)
        return true;
    const QDate deadline(currentYear, monthDay.left(2).toInt(), monthDay.mid(3, 2).toInt());
    return deadline.isValid() && now >= deadline.startOfDay();
}

bool ApplyCrossYearRule(InvoiceRecord& record, const QString& monthDay, const QDateTime& now)
{
    if (!IsCrossYearInvoice(record.billingDate, monthDay, now))
        return false;
    for (InvoiceCheckResult& check : record.linkInfo)
        if (check.name == QStringLiteral("跨年发票检测")) {
            check.code = InvoiceCheckResult::Failed;
            check.msg = QStringLiteral("跨年发票");
            record.examineState = kExamineFailed;
            return true;
        }
    return false;
}
