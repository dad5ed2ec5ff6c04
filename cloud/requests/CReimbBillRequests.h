#pragma once

#include "cloud/records/ReimbBillGroup.h"
#include "cloud/records/ReimbBillRecord.h"

#include <QList>
#include <QString>

// The employee's whole forms: listing them by month or by name, submitting a form and changing
// parts of a travel form. Each returns -1 when the answer is not JSON, otherwise its "code".
class CReimbBillRequests {
public:
    // Appends the forms of the month on success.
    static int GetMyBill(int uid, const QString& year, const QString& month, QList<ReimbBillRecord>& forms);
    // msg always; on code 0 appends one group per member of the answer, in GBK order of the names.
    static int GetMyBillByBillName(int uid, QString& msg, const QString& billName,
                                   QList<ReimbBillGroup>& groups);
    // msg always. billInfo is the travel details (WriteTravelDetails) or the fee summary
    // (WriteFeeSummary).
    static int SubmitBill(int bid, int invSum, const QString& billInfo, const QString& totalAcount,
                          const QString& totalAcountCn, const QString& subsidy, const QString& openingBank,
                          const QString& accountNo, const QString& payee, const QString& otherInfo,
                          QString& msg);

    // The values of a partial update; those left empty are not changed.
    struct SubsidyUpdate {
        QString billInfo, totalAcount, totalAcountCn, invId, allopatry, invInfo, subsidy, openingBank,
            accountNo, payee, otherInfo, invoiceType, trueAmount, cause, costtype;
    };
    static int UpdateSubsidy(int bid, const SubsidyUpdate& update);
};
