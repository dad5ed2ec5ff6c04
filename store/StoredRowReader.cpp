/*
 * Reads T_InvoiceBaseInfo rows through one PreparedStatement. The constructor resolves each column
 * index by name once, and Fill then copies whatever row the statement is on into an InvoiceRecord
 * through those indexes. The reader keeps a reference to the statement, so it must not outlive it,
 * and the caller steps the statement between Fill calls. A per-reader cache keeps the parsed check
 * results of recent link_info texts so that repeated texts are parsed once.
 */
#include "store/StoredRowReader.h"

#include "core/FlatJson.h"

// m_row is declared before m_at, so it is bound first, although Find reads the row passed in.
StoredRowReader::StoredRowReader(const PreparedStatement& row) : m_row(row), m_at(Find(row)) {}

StoredRowReader::Columns StoredRowReader::Find(const PreparedStatement& row)
{
    const auto at = [&row](const char* column) { return row.ColumnIndex(column); };
    // Aggregate initialisation is positional: these names must follow the member order of Columns,
    // so adding a column means changing both in step. The names must match the stored spelling,
    // including "ID" and "MomeInfo".
    return Columns{at("ID"),
                   at("invoice_type"),
                   at("annexid"),
                   at("amount_tax"),
                   at("angle"),
                   at("annex_type"),
                   at("billing_date"),
                   at("check_code"),
                   at("collection_type"),
                   at("commodity_name"),
                   at("create_time"),
                   at("img_path"),
                   at("input_type"),
                   at("invoice_code"),
                   at("invoice_number"),
                   at("org_id"),
                   at("dep_id"),
                   at("sales_name"),
                   at("total_amount"),
                   at("uid"),
                   at("vid"),
                   at("examine_state"),
                   at("veragain_state"),
                   at("orig_file_name"),
                   at("purchaser_name"),
                   at("voucher_path"),
                   at("inputer"),
                   at("uploadstate"),
                   at("MomeInfo"),
                   at("link_info")};
}

void StoredRowReader::Fill(InvoiceRecord& record, StoredRecordReader::Amounts amounts)
{
    const PreparedStatement& row = m_row;
    const Columns& c = m_at;
    record.id = row.Int(c.id);
    record.invoiceType = row.Int(c.invoiceType);
    record.annexid = row.Text(c.annexid);
    record.amountTax = row.Text(c.amountTax);
    // An empty amount stays empty instead of becoming "0.00", which is what TwoDecimals would make
    // of it.
    if (amounts == StoredRecordReader::Amounts::TwoDecimals && !record.amountTax.isEmpty())
        record.amountTax = StoredRecordReader::TwoDecimals(record.amountTax);
    record.angle = row.Int(c.angle);
    record.annexType = row.Int(c.annexType);
    record.billingDate = row.Text(c.billingDate);
    record.checkCode = row.Text(c.checkCode);
    record.collectionType = row.Int(c.collectionType);
    record.commodityName = row.Text(c.commodityName);
    record.createTime = row.Text(c.createTime);
    record.imgPath = row.Text(c.imgPath);
    record.inputType = row.Int(c.inputType);
    record.invoiceCode = row.Text(c.invoiceCode);
    record.invoiceNumber = row.Text(c.invoiceNumber);
    record.orgId = row.Int(c.orgId);
    record.depId = row.Int(c.depId);
    record.salesName = row.Text(c.salesName);
    record.totalAmount = row.Text(c.totalAmount);
    record.uid = row.Int(c.uid);
    record.vid = row.Int(c.vid);
    record.examineState = row.Int(c.examineState);
    record.veragainState = row.Int(c.veragainState);
    record.origFileName = row.Text(c.origFileName);
    record.purchaserName = row.Text(c.purchaserName);
    record.voucherPath = row.Text(c.voucherPath);
    record.inputer = row.Text(c.inputer);
    record.uploadState = row.Text(c.uploadState);
    // Only a non-NULL MomeInfo is parsed; otherwise record.momeInfo is not assigned here.
    if (!row.IsNull(c.momeInfo))
        record.momeInfo = ParseJsonObject(row.Text(c.momeInfo));
    // The results come through the cache below, so rows that share a link_info text parse it once.
    record.linkInfo = LinkInfo(row.Text(c.linkInfo));
}

QList<InvoiceCheckResult> StoredRowReader::LinkInfo(const QString& text)
{
    // Bounds the cache to 64 distinct texts per reader.
    constexpr qsizetype kRemembered = 64;
    if (const auto known = m_linkInfos.constFind(text); known != m_linkInfos.constEnd())
        return *known;
    // A full cache is emptied as a whole rather than evicting one entry, so the 65th distinct text
    // clears the other 64 and starts again.
    if (m_linkInfos.size() >= kRemembered)
        m_linkInfos.clear();
    // The empty text is cached too; it maps to the empty list ReadLinkInfo returns for it.
    return m_linkInfos.insert(text, StoredRecordReader::ReadLinkInfo(text)).value();
}
