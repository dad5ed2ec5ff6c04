#pragma once

#include "cloud/UserInfo.h"
#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The employee's reimbursement forms: claimants, creating, changing and deleting forms, their
// invoice lines, time nodes, fee types and the form's invoice list. Each returns -1 when the
// answer is not JSON, otherwise its "code".
class CReimburseRequests {
public:
    // Appends one user per claimant (uid, name, orgId, depId); the list is not cleared.
    static int GetReimUsers(QList<UserInfo>& users, int orgId, int depId);
    // bid of the new form on success.
    static int CreateBill(int uid, const QString& userName, int orgId, const QString& department, int subId,
                          const QString& subName, const QString& billName, int reimbursementType,
                          const QString& year, const QString& month, int& bid);
    static int JumpBill(int bid, int uid, const QString& userName, const QString& department,
                        const QString& billName, int reimbursementType, const QString& invIds,
                        const QString& year, const QString& month, int delflag);
    static int DeleteReim(const QString& invIds);
    // Clears states first; fills both on success.
    static int GetTimeNode(int uid, QMap<QString, int>& states, QString& timeLinked);
    static int DeleteBill(int bid);
    static int UpdateReimb(int reimbId, const QString& trueAmount, const QString& cause,
                           const QString& costtype);
    // msg always gets the answer's message.
    static int RollbackReimb(int bid, QString& msg);
    // msg always; feeTypes appended on code 0 whatever the message.
    static int GetFeeType(int setId, QStringList& feeTypes, QString& msg);
    static int UpdAnnex(const QString& invId, const QString& annexid, QString& msg);

    // The form's invoice rows: rows replaced by the answer's rows on success, then grouped with
    // their attachment rows; invoices gets the grouped rows without the bound attachment rows.
    static int GetReim(int bid, QList<InvoiceRecord>& rows, QList<InvoiceRecord>& invoices);
};
