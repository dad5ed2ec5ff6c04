// Invoice row writes: placeholders, details, recognised answers, edits.
#include "core/ServerClock.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/StoreWriteLock.h"

#include "store/RecordColumns.h"

int DatabaseManage_sqlite::InsertInvoiceInfo(const QString& json, int& newId)
{
    // The time text is made before taking the lock, so the formatting runs outside it.
    const QString today = FormatServerTime(5);
    // sqlite3_last_insert_rowid belongs to the connection, so the lock keeps any other insert
    // through it from landing between the write and the read. newId changes only on success.
    std::lock_guard<std::recursive_mutex> lock(g_StoreWriteLock);
    const int rc =
        RunWrite(QStringLiteral("INSERT INTO T_InvoiceInfo(create_time, val) VALUES (?, ?)"), {today, json});
    if (rc == 0)
        newId = int(sqlite3_last_insert_rowid(db));
    return rc;
}

int DatabaseManage_sqlite::UpdateInvoiceInfoVal(const QString& json, int id)
{
    return RunWrite(QStringLiteral("UPDATE T_InvoiceInfo SET val = ? WHERE ID = ?"),
                    {json, std::int64_t(id)});
}

int DatabaseManage_sqlite::UpdateImagePathByImagePath(const QString& oldPath, const QString& newPath,
                                                      const QString& newOrigFileName)
{
    // Every row holding oldPath gets both the new path and the new original file name.
    return RunWrite(
        QStringLiteral("UPDATE T_InvoiceBaseInfo SET img_path = ?, orig_file_name = ? WHERE img_path = ?"),
        {newPath, newOrigFileName, oldPath});
}

int DatabaseManage_sqlite::RepairNullFullPdf()
{
    // Sets fullpdf to 0 wherever it is NULL; the subquery selects the same rows a direct WHERE
    // fullpdf IS NULL would.
    return RunWrite(QStringLiteral("UPDATE T_InvoiceBaseInfo SET fullpdf = 0 WHERE ID IN "
                                   "(SELECT ID FROM T_InvoiceBaseInfo WHERE fullpdf IS NULL)"),
                    {});
}

namespace {

// The recognised columns that a cloud answer writes over its placeholder row.
constexpr std::initializer_list<const char*> kRecognisedColumns = {
    "amount_tax",     "angle",          "annexid",        "annex_type",     "billing_date", "check_code",
    "commodity_name", "input_type",     "invoice_code",   "invoice_number", "invoice_type", "org_id",
    "dep_id",         "threeinterface", "sales_name",     "total_amount",   "uid",          "vid",
    "examine_state",  "veragain_state", "purchaser_name", "voucher_path",   "link_info",    "inputer",
    "uploadstate",    "fullpdf",        "mergepage"};

// The nine columns a placeholder row starts with. An INSERT naming only these leaves every other
// column to the table's defaults.
constexpr std::initializer_list<const char*> kPendingColumns = {
    "examine_state", "create_time",  "img_path",        "orig_file_name", "amount_tax",
    "total_amount",  "invoice_type", "collection_type", "fullpdf"};

// The upload state last: a save that leaves it as stored writes all but it.
constexpr std::initializer_list<const char*> kEditedColumns = {
    "amount_tax",   "billing_date", "check_code",   "commodity_name", "invoice_code",   "invoice_number",
    "invoice_type", "sales_name",   "total_amount", "examine_state",  "veragain_state", "purchaser_name",
    "link_info",    "MomeInfo",     "voucher_path", "uploadstate"};

// The recognised values of an edited record come from its field items; the last item of a key
// wins. A missing item blanks a text unless keepMissing; an amount or the goods without an item
// is no edit and keeps the record's value (no type lists the goods as a field of their own; a
// pre-tax amount reads "0.00" when it has none).
void TakeEditedFieldValues(InvoiceRecord& record, bool keepMissing)
{
    // Pairs each item's CloudName key with the record member it fills.
    const std::pair<const char*, QString*> members[] = {
        {"amountTax", &record.amountTax},        {"billingDate", &record.billingDate},
        {"checkCode", &record.checkCode},        {"commodityName", &record.commodityName},
        {"invoiceCode", &record.invoiceCode},    {"invoiceNumber", &record.invoiceNumber},
        {"salesName", &record.salesName},        {"totalAmount", &record.totalAmount},
        {"purchaserName", &record.purchaserName}};
    for (const auto& [key, member] : members) {
        bool found = false;
        // The scan has no break, so a later item with the same key overwrites an earlier one.
        for (const InvoiceFieldItem& field : record.fields) {
            if (field.CloudName == QLatin1String(key)) {
                *member = field.value;
                found = true;
            }
        }
        const bool kept =
            member == &record.amountTax || member == &record.totalAmount || member == &record.commodityName;
        if (!found && !keepMissing && !kept)
            member->clear();
        // This runs even with keepMissing. For example, with only an invoiceCode item "X" and
        // keepMissing false: invoiceCode becomes "X", billingDate is cleared, and an empty
        // totalAmount becomes "0.00".
        if (!found && member == &record.totalAmount && member->isEmpty())
            *member = QStringLiteral("0.00");
    }
}

// What a verification answer changes; the upload state and the custom fields stay the row's.
constexpr std::initializer_list<const char*> kRecheckedColumns = {
    "amount_tax",     "billing_date",   "check_code", "commodity_name", "invoice_code",
    "invoice_number", "invoice_type",   "sales_name", "total_amount",   "examine_state",
    "veragain_state", "purchaser_name", "link_info",  "voucher_path"};

} // namespace

int DatabaseManage_sqlite::InsertPendingInvoice(int& newId, InvoiceRecord record)
{
    std::lock_guard<std::recursive_mutex> lock(g_StoreWriteLock);
    // Under the lock, so the rowid read after the insert is this insert's own.
    const int rc = RunWrite(RecordColumns::InsertSql(kPendingColumns),
                            RecordColumns::Values(record, kPendingColumns), {-1, -2, -3});
    if (rc == 0)
        newId = int(sqlite3_last_insert_rowid(db));
    return rc;
}

int DatabaseManage_sqlite::InsertInvoiceBaseInfo(InvoiceRecord record, int* newId)
{
    std::lock_guard<std::recursive_mutex> lock(g_StoreWriteLock);
    const int rc = RunWrite(RecordColumns::InsertSql(RecordColumns::kFullRow),
                            RecordColumns::Values(record, RecordColumns::kFullRow));
    // newId is optional; a null pointer just skips the read-back.
    if (rc == 0 && newId)
        *newId = int(sqlite3_last_insert_rowid(db));
    return rc;
}

int DatabaseManage_sqlite::UpdateInvoiceBaseInfo(InvoiceRecord edited, InvoiceRecord listed,
                                                 bool keepUploadState)
{
    TakeEditedFieldValues(edited, false);
    // Keeping the upload state drops only the last column, which depends on uploadstate staying
    // last in kEditedColumns: 16 columns become 15.
    const RecordColumns::Columns columns =
        RecordColumns::Columns(kEditedColumns).first(kEditedColumns.size() - (keepUploadState ? 1 : 0));
    std::vector<SqlValue> values = RecordColumns::Values(edited, columns);
    // The ID is appended after the column values because "ID = ?" is the statement's last
    // placeholder. The values come from edited, the row from listed.
    values.emplace_back(std::int64_t(listed.id));
    return RunWrite(RecordColumns::UpdateSql(columns, "ID = ?"), values, {-1, -2, -2});
}

int DatabaseManage_sqlite::UpdateRecheckedInvoice(InvoiceRecord answer, int id)
{
    // keepMissing is true, so a key without an item keeps the answer's own value instead of being
    // blanked.
    TakeEditedFieldValues(answer, true);
    std::vector<SqlValue> values = RecordColumns::Values(answer, kRecheckedColumns);
    values.emplace_back(std::int64_t(id));
    return RunWrite(RecordColumns::UpdateSql(kRecheckedColumns, "ID = ?"), values, {-1, -2, -2});
}

int DatabaseManage_sqlite::UpdateUploadState(const QString& uploadState, int id)
{
    return RunWrite(QStringLiteral("UPDATE T_InvoiceBaseInfo SET uploadstate = ? WHERE ID = ?"),
                    {uploadState, std::int64_t(id)});
}

int DatabaseManage_sqlite::ReadPushedBefore(int id, bool& pushed)
{
    PreparedStatement fact = Reused(QStringLiteral("SELECT 1 FROM T_PushedInvoice WHERE ID = ?"));
    if (!fact.IsValid())
        return fact.PrepareResult() ? fact.PrepareResult() : -1;
    fact.BindInt(1, id);
    const int step = fact.Step();
    pushed = step == SQLITE_ROW;
    // SQLITE_ROW and SQLITE_DONE both give 0, with pushed telling them apart. Any other step code
    // is returned, with pushed false.
    return step == SQLITE_ROW || step == SQLITE_DONE ? 0 : step;
}

int DatabaseManage_sqlite::SaveRecognizedInvoice(int& id, InvoiceRecord record)
{
    // The lock spans the merge updates, the recognised save and the ID lookup, so they all see the
    // same rows.
    std::lock_guard<std::recursive_mutex> lock(g_StoreWriteLock);
    try {
        if (const int rc = EnsureConnected())
            return rc;
        const std::int64_t fullPdf = record.pdfHasText ? 1 : 0;
        if (record.pageMerged) {
            // Replaces everything after the last dot with "jpg": "a/b.pdf" gives "a/b.jpg". A path
            // without a dot gives just "jpg".
            const QString jpgPath =
                record.imgPath.left(record.imgPath.lastIndexOf(QLatin1Char('.')) + 1) + QStringLiteral("jpg");
            // With a page text, the row whose ID it names is updated and the method returns,
            // skipping the recognised columns. A text toInt cannot read gives ID 0.
            if (!record.pageText.isEmpty())
                return RunWrite(
                    QStringLiteral(
                        "UPDATE T_InvoiceBaseInfo SET img_path=?, fullpdf=?, mergepage=? WHERE ID=?"),
                    {record.imgPath, fullPdf, record.mergePage, std::int64_t(record.pageText.toInt())});
            // Moves rows still holding the jpg path onto imgPath. It runs first so that the
            // img_path match below also finds those rows.
            RunWrite(QStringLiteral(
                         "UPDATE T_InvoiceBaseInfo SET img_path=?, fullpdf=?, mergepage=? WHERE img_path=?"),
                     {record.imgPath, fullPdf, record.mergePage, jpgPath});
        }
        // A failed save must not pass for success, or the page would wait for recognition forever.
        std::vector<SqlValue> values = RecordColumns::Values(record, kRecognisedColumns);
        // The path goes last to fill the "img_path=?" placeholder that follows the column values.
        values.emplace_back(record.imgPath);
        if (const int saved = RunWrite(RecordColumns::UpdateSql(kRecognisedColumns, "img_path=?"), values))
            return saved;

        QString lookupPath = record.imgPath;
        // An OFD path is looked up under its ".png" name: "x.ofd" gives "x.png". Any path
        // containing ".ofd" takes this branch.
        if (lookupPath.contains(QStringLiteral(".ofd")))
            lookupPath =
                lookupPath.left(lookupPath.lastIndexOf(QLatin1Char('.')) + 1) + QStringLiteral("png");
        PreparedStatement lookup(db, QStringLiteral("SELECT ID FROM T_InvoiceBaseInfo WHERE img_path=?"));
        if (!lookup.IsValid())
            return sqlite3_errcode(db);
        lookup.BindText(1, lookupPath);
        // id is set only when a row is found; otherwise it keeps the caller's value.
        if (lookup.Step() == SQLITE_ROW)
            id = lookup.Int(0);
        // A missing row is not an error here; the result is Finalize's code.
        return lookup.Finalize();
    } catch (...) {
        return -2;
    }
}
