#pragma once

#include "cloud/records/ReimbBillGroup.h"
#include "cloud/records/ReimbBillRecord.h"
#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QMap>
#include <QString>

// The approver's side of the organisation's forms. Each returns -1 when the answer is not JSON,
// otherwise its "code".
class CApprovalRequests {
public:
    // Whenever the answer is JSON, hasWait tells whether its "data" is a non-zero number.
    static int HasWait(int orgId, bool& hasWait);
    // Clears states first; fills both on success.
    static int GetBillTimeNode(int orgId, QMap<QString, int>& states, QString& timeLinked);
    // Appends one summary per form of the time node on success.
    static int GetBillTimeNodeDetail(int orgId, const QString& year, const QString& month,
                                     QList<ReimbBillRecord>& bills);
    // msg always; on code 0 appends one group per member, in GBK order of the names.
    static int GetBillByBillName(int orgId, QString& msg, const QString& billName,
                                 QList<ReimbBillGroup>& groups);
    // Completes form from the whole-form answer. invoices gets every row grouped with its
    // attachment rows; form.invoices the same without the bound attachment rows.
    static int GetReimByBid(ReimbBillRecord& form, QList<InvoiceRecord>& invoices, int bid);
    // msg always for the three transitions. invoInfo and errorInfo come from WriteRejectInfo.
    static int DoReject(int bid, int operatorId, const QString& invoInfo, const QString& errorInfo,
                        const QString& operatorName, QString& msg);
    static int DoPass(int bid, int operatorId, const QString& operatorName, QString& msg);
    static int DeApprove(int bid, int operatorId, const QString& operatorName, QString& msg);
    // msg always; on code 0 pdfPath gets "data"."pdfpath" (empty when missing).
    static int CreatePdf(int bid, QString& msg, QString& pdfPath);
};
