#pragma once

#include "cloud/records/ReimbBillRecord.h"
#include "core/records/InvoiceRecord.h"

#include <QList>
#include <json/json.h>

// Readers of the invoice rows of a reimbursement form, and the grouping of attachment rows.

inline constexpr int kAnnexInvoiceType = 101; // an attachment row
inline constexpr int kRailwayTicketType = 20;

// The approver's form answer reads the states as given; the employee's list fills in
// "数据异常" (-1) and "未提交" (1) for missing states and 0 for a missing angle.
enum class FormInvoiceFlavour { Approval, EmployeeList };

// "annexType" code and name; -1 and the empty text when the element has none.
void ReadAnnexType(const Json::Value& element, InvoiceRecord& record);
// The recognised fields of an element whose "val" holds something (not null, not empty).
void ReadRecognisedFields(const Json::Value& element, InvoiceRecord& record);

// One invoice element of a form answer as a new record.
InvoiceRecord ReadFormInvoice(const Json::Value& element, FormInvoiceFlavour flavour);

// Orders the list so that the attachment rows an invoice names in its annexid follow it. A row
// named by several invoices follows the first. Named rows that no remaining row claims are
// appended at the end in list order, so nothing drops out of the list.
QList<InvoiceRecord> GroupAnnexRecords(QList<InvoiceRecord> records);

// The grouped list without the attachment rows that name an invoice (type 101, annexid set).
QList<InvoiceRecord> WithoutBoundAnnexRows(const QList<InvoiceRecord>& records);

// Fills form from the "data" of the approver's whole-form answer ("userfee", "reimBill") and
// appends its invoices, ungrouped, to invoices.
void ReadApprovalForm(const Json::Value& data, ReimbBillRecord& form, QList<InvoiceRecord>& invoices);
