// Attachments: rows of invoice type 101 linked to their invoices through annexid, both ways.
#include "core/config/SystemSettingInfo.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/IdList.h"
#include "store/RecordColumns.h"
#include "store/StoreTransaction.h"
#include "store/StoredRowReader.h"

#include <map>
#include <utility>

namespace {

// The invoice type that marks a row as an attachment.
constexpr int kAttachmentType = 101;

// The attachment row as it is first stored: no recognised values, not pushed.
InvoiceRecord AttachmentRow(const InvoiceRecord& source, int vid)
{
    InvoiceRecord row;
    row.amountTax = row.totalAmount = QStringLiteral("0.0");
    row.annexType = 99;
    row.collectionType = 5;
    row.createTime = source.createTime;
    row.imgPath = source.imgPath;
    // The source's collection type is kept as the input type, while the row's own collection type
    // is fixed at 5.
    row.inputType = source.collectionType;
    row.invoiceType = source.invoiceType;
    row.orgId = source.orgId;
    row.depId = source.depId;
    row.uid = source.uid;
    row.vid = vid;
    row.examineState = source.examineState;
    row.origFileName = source.origFileName;
    row.inputer = source.inputer;
    row.uploadState = QStringLiteral("2&&&未上传");
    return row;
}

} // namespace

// One prepared UPDATE is reused for all rows, reset between them, in ascending ID order. The first
// failed step stops the loop with earlier rows already written, so callers run it inside a
// transaction. An ID without a row changes nothing and still counts as written.
int DatabaseManage_sqlite::WriteLinks(const std::map<int, QString>& links)
{
    PreparedStatement update(db, QStringLiteral("UPDATE T_InvoiceBaseInfo SET annexid = ? WHERE ID = ?"));
    if (!update.IsValid())
        return -1;
    for (const auto& [id, text] : links) {
        update.BindText(1, text);
        update.BindInt(2, id);
        if (update.Step() != SQLITE_DONE)
            return -2;
        update.Reset();
    }
    return 0;
}

int DatabaseManage_sqlite::ReadLinks(const QString& sql, const std::vector<int>& ids,
                                     std::map<int, QString>& links)
{
    // The IDs bind to ?1..?n in order. A result row whose ID appears again overwrites the map
    // entry, so the map holds one text per ID.
    PreparedStatement select(db, sql);
    if (!select.IsValid())
        return -1;
    for (size_t i = 0; i < ids.size(); ++i)
        select.BindInt(int(i) + 1, ids[i]);
    int rc = SQLITE_ROW;
    while ((rc = select.Step()) == SQLITE_ROW)
        links[select.Int(0)] = select.Text(1);
    return rc == SQLITE_DONE ? 0 : -1;
}

int DatabaseManage_sqlite::InsertAnnexRecords(InvoiceRecord record)
{
    try {
        StoreTransaction transaction(*this);
        if (const int rc = transaction.BeginResult())
            return rc;
        // The detail row goes in first with an empty val; its new ID becomes the attachment row's
        // vid.
        if (RunWrite(QStringLiteral("INSERT INTO T_InvoiceInfo(create_time, val) VALUES (?, ?)"),
                     {record.createTime, QString()}) != 0)
            return -1;
        int vid = int(sqlite3_last_insert_rowid(db));
        // A rowid of 0 means no insert was seen on this connection, so the largest detail ID is
        // used instead.
        if (vid == 0 && GetMaxInvoiceInfoID(vid) != 0)
            return -1;
        const InvoiceRecord row = AttachmentRow(record, vid);
        if (RunWrite(RecordColumns::InsertSql(RecordColumns::kFullRow),
                     RecordColumns::Values(row, RecordColumns::kFullRow)) != 0)
            return -1;
        return transaction.Commit() == 0 ? 0 : -1;
    } catch (...) {
        return -2;
    }
}

int DatabaseManage_sqlite::GetAnnexRecords(QList<InvoiceRecord>& records)
{
    records.clear();
    try {
        if (const int rc = EnsureConnected())
            return rc;
        PreparedStatement rows(
            db, QStringLiteral("SELECT * FROM T_InvoiceBaseInfo WHERE invoice_type IN (101) ORDER BY ID"));
        PreparedStatement detail(db, QStringLiteral("SELECT * FROM T_InvoiceInfo WHERE ID = ?"));
        if (!rows.IsValid() || !detail.IsValid())
            return -1;
        // One settings snapshot serves every row read below.
        const auto settings = SystemSettingSnapshot();
        StoredRowReader reader(rows);
        int rc = SQLITE_ROW;
        while ((rc = rows.Step()) == SQLITE_ROW) {
            InvoiceRecord record;
            reader.Fill(record, StoredRecordReader::Amounts::AsStored);
            detail.BindInt(1, record.vid);
            // A missing detail row leaves the record's fields empty. The detail statement is reset
            // so that it can be bound to the next vid.
            if (detail.Step() == SQLITE_ROW)
                record.fields = StoredRecordReader::FieldsFromDetail(
                    detail.Text(detail.ColumnIndex("val")), record.invoiceType, settings->vecInvoiceType);
            detail.Reset();
            records.push_back(std::move(record));
        }
        if (rc != SQLITE_DONE)
            return -1;
        // 1 when at least one attachment was read, 0 when there is none; both are successes, and
        // -1 reports a failed read.
        return records.isEmpty() ? 0 : 1;
    } catch (...) {
        return -2;
    }
}

int DatabaseManage_sqlite::SetAnnexIdPair(int idA, const QString& linksA, int idB, const QString& linksB)
{
    StoreTransaction transaction(*this);
    if (const int rc = transaction.BeginResult())
        return rc;
    // Two statements in order, so that row A is written first even when A and B are one row.
    for (const auto& [id, links] : {std::pair{idA, linksA}, std::pair{idB, linksB}}) {
        if (const int rc = WriteLinks({{id, links}}))
            return rc;
    }
    // A failed commit is reported as -2.
    return transaction.Commit() == 0 ? 0 : -2;
}

int DatabaseManage_sqlite::UpdateAnnexLinksOfAnnexes(int invoiceId, const QString& newLinks)
{
    try {
        StoreTransaction transaction(*this);
        if (transaction.BeginResult() != 0)
            return -1;
        std::map<int, QString> attachments;
        // Every attachment's links are read before anything is written.
        if (ReadLinks(QStringLiteral("SELECT ID, annexid FROM T_InvoiceBaseInfo WHERE invoice_type = %1")
                          .arg(kAttachmentType),
                      {}, attachments) != 0)
            return -1;
        // The invoice's own links are replaced wholesale by newLinks.
        if (WriteLinks({{invoiceId, newLinks}}) != 0)
            return -1;
        for (auto& [id, links] : attachments) {
            // Example: invoice 12 gets newLinks "5,7". Attachment 7, whose links lack 12, has 12
            // added; attachment 9, not chosen but still listing 12, has it removed. Attachments
            // needing no change keep their text.
            const bool chosen = IdList::Contains(newLinks, id);
            const bool linked = IdList::Contains(links, invoiceId);
            if (chosen && !linked)
                links = IdList::Add(links, invoiceId);
            else if (!chosen && linked)
                links = IdList::Remove(links, invoiceId);
        }
        // All attachments are written back, the unchanged ones included.
        if (WriteLinks(attachments) != 0)
            return -1;
        return transaction.Commit() == 0 ? 0 : -1;
    } catch (...) {
        return -2;
    }
}

int DatabaseManage_sqlite::UpdateAnnexLinksOfRows(int deletedId, const QString& idList)
{
    try {
        StoreTransaction transaction(*this);
        if (transaction.BeginResult() != 0)
            return -1;
        const std::vector<int> ids = IdList::Parse(idList);
        // An empty list needs no write; the transaction is still committed, and only a failed
        // commit gives -1.
        if (ids.empty())
            return transaction.Commit() == 0 ? 0 : -1;
        std::map<int, QString> rows;
        // There is one placeholder per parsed ID; IDs without a row are simply missing from the
        // map.
        if (ReadLinks(QStringLiteral("SELECT ID, annexid FROM T_InvoiceBaseInfo WHERE ID IN (%1)")
                          .arg(IdList::Placeholders(ids.size())),
                      ids, rows) != 0)
            return -1;
        // The deleted row's ID is taken out of each listed row's links, and the rows are written
        // back in one pass.
        for (auto& [id, links] : rows)
            links = IdList::Remove(links, deletedId);
        if (WriteLinks(rows) != 0)
            return -1;
        return transaction.Commit() == 0 ? 0 : -1;
    } catch (...) {
        return -2;
    }
}
