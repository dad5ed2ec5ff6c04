#pragma once

#include "store/StoredRecordReader.h"

#include <QHash>

// Reads the rows of one "SELECT *" statement of T_InvoiceBaseInfo: finds the columns by name
// once, and parses each distinct link_info text once (the rows of a page mostly share theirs).
class StoredRowReader {
public:
    explicit StoredRowReader(const PreparedStatement& row);
    // Fills the record's row members from the current row. NULL texts stay empty, NULL numbers 0.
    void Fill(InvoiceRecord& record, StoredRecordReader::Amounts amounts);

private:
    struct Columns {
        int id, invoiceType, annexid, amountTax, angle, annexType, billingDate, checkCode, collectionType,
            commodityName, createTime, imgPath, inputType, invoiceCode, invoiceNumber, orgId, depId,
            salesName, totalAmount, uid, vid, examineState, veragainState, origFileName, purchaserName,
            voucherPath, inputer, uploadState, momeInfo, linkInfo;
    };
    static Columns Find(const PreparedStatement& row);
    QList<InvoiceCheckResult> LinkInfo(const QString& text);

    const PreparedStatement& m_row;
    const Columns m_at;
    QHash<QString, QList<InvoiceCheckResult>> m_linkInfos;
};
