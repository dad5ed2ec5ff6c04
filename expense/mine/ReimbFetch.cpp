/*
 * Wraps the month query of the service as a value-returning call for worker lambdas.
 */
#include "expense/mine/ReimbFetch.h"

#include "cloud/CHttpsCommon.h"

QList<ReimbBillRecord> FetchMonthForms(int uid, const QString& year, const QString& month)
{
    QList<ReimbBillRecord> forms;
    CHttpsCommon::GetMyBill(uid, year, month, forms);
    return forms;
}
