#pragma once

#include "cloud/UserInfo.h"
#include "cloud/records/ReimbBillInfo.h"
#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QString>

// States of a reimbursement form.
enum ReimbBillState {
    ReimbBillNotSubmitted = 1,
    ReimbBillWaiting = 2,
    ReimbBillRejected = 3,
    ReimbBillApproved = 4
};

// Kinds of a reimbursement form.
enum ReimbBillKind { ReimbTravelForm = 1, ReimbExpenseForm = 2 };

// A reimbursement form as the cloud service keeps it.
struct ReimbBillRecord {
    int bid = 0;
    int vid = 0;
    QString billName;
    int reimbursementType = 0; // ReimbBillKind
    QString reimbursementTypeName;
    int subId = 0;
    QString subName;
    int uid = 0;
    QString userName;
    int orgId = 0;
    QString department;
    QList<UserQuotaItem> userfee; // fee type name and its text
    QString createTime;
    QString billTime;
    int invSum = 0;
    int reimbursementState = 0; // ReimbBillState
    int examineCount = 0;
    int operatorId = 0;
    QString operator_; // "operator" on the wire
    QString errorInfo;
    QList<InvoiceRecord> invoices; // without the attachment rows bound to an invoice
    QString subsidy;               // the trip reason
    QString openingBank;
    QString accountNo;
    QString payee;
    QString otherInfo;
    QString totalAcount;
    QString totalAcountCn;
    ReimbBillInfo billInfo;
    bool payeeSwitch = false;
};
