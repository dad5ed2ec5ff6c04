#pragma once

#include "core/records/InvoiceRecord.h"
#include "manage/viewer/DetailsPanelText.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class ScratchFileGuard;

// What the details viewer shows of one record beside its fields, fetched in one go off the UI
// thread: its picture, its voucher and attachment pictures (scratch files, deleted with the last
// copy of this object) and the reimbursement form holding it.
struct ViewerRecordFiles {
    QString picture; // empty when the record has none or it did not arrive
    bool voucherTab = false;
    QString voucher;         // empty when it did not arrive
    QStringList attachments; // one per attachment id, empty when it did not arrive
    ReimbursementPanel panel;
    std::vector<std::shared_ptr<ScratchFileGuard>> files;
};

// What the fetch needs of the viewer, copied.
struct ViewerRecordSource {
    int source = 3; // 2 reimbursement list (attachments from annexRecords), 3 management list
    QList<InvoiceRecord> annexRecords;
    bool returnVoucher = false; // the organisation's switch that shows vouchers
    bool panelFirst = false;    // moving on asks for the form before the voucher and attachments
};

// Fetches in the viewer's order: the picture, the voucher, each attachment (its cloud name
// asked first when source is 3), and the reimbursement form (first of the three when asked).
ViewerRecordFiles FetchViewerRecordFiles(const InvoiceRecord& record, const ViewerRecordSource& from);
