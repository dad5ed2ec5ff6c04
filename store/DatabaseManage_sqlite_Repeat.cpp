// Duplicate detection: has this invoice been captured before?
#include "core/config/SystemSettingInfo.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/StoreJson.h"

namespace {

// Returned by the repeat checks when a statement cannot be prepared or a step fails. This keeps it
// apart from the non-negative hit counts.
constexpr int kStatementFailed = -1;

// Must be called while the row is positioned on a result. It reads that row's inputer and
// create_time columns.
QString HitText(const PreparedStatement& row)
{
    return QStringLiteral("重复录入(录入人：%1,录入时间：%2)")
        .arg(row.Text(row.ColumnIndex("inputer")), row.Text(row.ColumnIndex("create_time")));
}

// Returns the value of the first field whose CloudName is "page", or an empty string when the
// record has no such field.
QString PageMarker(const InvoiceRecord& record)
{
    for (const InvoiceFieldItem& field : record.fields) {
        if (field.CloudName == QLatin1String("page"))
            return field.value;
    }
    return {};
}

// The ticket number of a stored detail, by the field definitions of the invoice type.
QString TicketOfDetail(const Json::Value& detail, int invoiceType,
                       const QList<InvoiceTypeFields>& invoiceTypes)
{
    QString ticket;
    // Only the first definition with the matching type index is searched, because the loop breaks
    // after it. Within that definition, the last matching field with a non-null value wins. Type
    // 27 reads printNumber and every other type reads number.
    for (const InvoiceTypeFields& type : invoiceTypes) {
        if (type.InvoiceTypeIndex != invoiceType)
            continue;
        for (const InvoiceFieldItem& field : type.vecFields) {
            const QByteArray key = field.CloudName.toUtf8();
            if (!detail.isMember(key.constData()) || detail[key.constData()].isNull())
                continue;
            const bool itinerary = invoiceType == 27 && field.CloudName == QLatin1String("printNumber");
            const bool ticketType = invoiceType != 27 && field.CloudName == QLatin1String("number");
            if (itinerary || ticketType)
                ticket = StoreJson::ValueText(detail[key.constData()]);
        }
        break;
    }
    return ticket;
}

// Whether the stored page in the search's row is of a set that this page (marker) would complete:
// a picture page, not a whole file, whose detail names another page.
bool TakesFurtherPage(PreparedStatement& search, PreparedStatement& detail, const QString& marker)
{
    const bool fromOfd = search.Text(search.ColumnIndex("orig_file_name"))
                             .right(4)
                             .compare(QLatin1String(".ofd"), Qt::CaseInsensitive) == 0;
    // OFD files, whole PDFs, records without a page marker and the single page "1/1" never
    // complete a set.
    if (fromOfd || search.Int(search.ColumnIndex("fullpdf")) != 0 || marker.isEmpty() ||
        marker.compare(QLatin1String("1/1"), Qt::CaseInsensitive) == 0)
        return false;
    detail.BindInt(1, search.Int(search.ColumnIndex("vid")));
    Json::Value detailJson;
    const bool parsed =
        detail.Step() == SQLITE_ROW && StoreJson::Parse(detail.Text(detail.ColumnIndex("val")), detailJson);
    // Resetting detail lets the caller rebind it for the next row. A missing or unparsable detail
    // makes the result false.
    detail.Reset();
    return parsed && !StoreJson::NestedText(detailJson, "page").contains(marker);
}

} // namespace

// Returns the number of earlier captures found, 0 for none, or a negative value when something
// fails. The connection's error code is returned as is. Types 99 and 101 are never checked. Types
// 20, 27 and 39 compare ticket numbers. Types 9 and 83 go through the page-set logic. Every other
// type matches on code plus number. When listed is null, excluded is -1.
int DatabaseManage_sqlite::CheckRepeatEntry(InvoiceRecord& record, const QString& ticketNumber,
                                            const QString& invoiceCode, const QString& invoiceNumber,
                                            bool recheck, const InvoiceRecord* listed, QString& hitText,
                                            QStringList* mergeList, bool* mergeMarker)
{
    try {
        if (const int rc = EnsureConnected())
            return rc;
        const int excluded = listed ? listed->id : -1;
        switch (record.invoiceType) {
        case 99:
        case 101:
            return 0;
        case 20:
        case 27:
        case 39:
            return CheckRepeatTicket(record, ticketNumber, excluded, hitText);
        case 9:
        case 83:
            if (invoiceNumber.isEmpty())
                return 0;
            return CheckRepeatPages(record, invoiceNumber, recheck, excluded, hitText, mergeList,
                                    mergeMarker);
        default:
            break;
        }
        if (invoiceCode.isEmpty() && invoiceNumber.isEmpty())
            return 0;
        // Types 34 and 38 also treat state 3 as an earlier capture. For every other type only
        // states 2 and 5 count.
        const bool manualCountsToo = record.invoiceType == 34 || record.invoiceType == 38;
        PreparedStatement search(db,
                                 QStringLiteral("SELECT * FROM T_InvoiceBaseInfo WHERE invoice_code = ? AND "
                                                "invoice_number = ? AND examine_state IN (%1) AND ID <> ?")
                                     .arg(manualCountsToo ? QStringLiteral("2,5,3") : QStringLiteral("2,5")));
        if (!search.IsValid())
            return kStatementFailed;
        search.BindText(1, invoiceCode);
        search.BindText(2, invoiceNumber);
        search.BindInt(3, excluded);
        int count = 0;
        int rc = SQLITE_ROW;
        while ((rc = search.Step()) == SQLITE_ROW) {
            ++count;
            // When several rows match, hitText describes the last one read.
            hitText = HitText(search);
        }
        return rc == SQLITE_DONE ? count : kStatementFailed;
    } catch (...) {
        // Any exception reports -2, separate from the -1 for a failed statement.
        return -2;
    }
}

// Reads every stored detail, parses its JSON and derives its ticket number. For each detail whose
// ticket equals ticketNumber, it looks up a base row with that vid, other than excluded and not in
// state 7. Only the first such base row per detail is counted, because rows is stepped once.
int DatabaseManage_sqlite::CheckRepeatTicket(const InvoiceRecord& record, const QString& ticketNumber,
                                             int excluded, QString& hitText)
{
    constexpr int kEnoughHits = 3;
    PreparedStatement details(db, QStringLiteral("SELECT ID, val FROM T_InvoiceInfo"));
    PreparedStatement rows(db, QStringLiteral("SELECT * FROM T_InvoiceBaseInfo WHERE vid = ? AND ID <> ? AND "
                                              "examine_state <> 7"));
    if (!details.IsValid() || !rows.IsValid())
        return kStatementFailed;
    const auto settings = SystemSettingSnapshot();
    int count = 0;
    int rc = SQLITE_ROW;
    while ((rc = details.Step()) == SQLITE_ROW) {
        Json::Value detail;
        if (!StoreJson::Parse(details.Text(1), detail) || !detail.isObject())
            continue;
        const QString ticket = TicketOfDetail(detail, record.invoiceType, settings->vecInvoiceType);
        // An empty ticketNumber matches nothing, so the whole table is scanned and 0 is returned.
        if (ticket.isEmpty() || ticketNumber.isEmpty() || ticket != ticketNumber)
            continue;
        rows.BindInt(1, details.Int(0));
        rows.BindInt(2, excluded);
        const int found = rows.Step();
        if (found == SQLITE_ROW) {
            hitText = HitText(rows);
            ++count;
        } else if (found != SQLITE_DONE) {
            return kStatementFailed;
        }
        rows.Reset();
        // The scan stops once count exceeds kEnoughHits. With a limit of 3, it returns at the
        // fourth hit.
        if (count > kEnoughHits)
            return count;
    }
    return rc == SQLITE_DONE ? count : kStatementFailed;
}

// Handles invoices captured page by page. An earlier row with the same number and billing date is
// either a repeat or a page set that this record joins. On a recheck only states 2 and 5 are
// searched. Otherwise rows that already carry a mergepage, or are in states 1, 2 or 5, are
// searched too. The method returns 1 for a repeat, 0 otherwise and kStatementFailed on any failed
// step.
int DatabaseManage_sqlite::CheckRepeatPages(InvoiceRecord& record, const QString& invoiceNumber, bool recheck,
                                            int excluded, QString& hitText, QStringList* mergeList,
                                            bool* mergeMarker)
{
    PreparedStatement search(
        db, recheck ? QStringLiteral(
                          "SELECT * FROM T_InvoiceBaseInfo WHERE invoice_number = ? AND billing_date = ? AND "
                          "examine_state IN (2,5) AND ID <> ?")
                    : QStringLiteral(
                          "SELECT * FROM T_InvoiceBaseInfo WHERE invoice_number = ? AND billing_date = ? AND "
                          "(mergepage <> '' OR examine_state IN (1,2,5)) AND ID <> ?"));
    PreparedStatement placeholder(db, QStringLiteral("SELECT ID FROM T_InvoiceBaseInfo WHERE img_path = ?"));
    PreparedStatement detail(db, QStringLiteral("SELECT * FROM T_InvoiceInfo WHERE ID = ?"));
    if (!search.IsValid() || !placeholder.IsValid() || !detail.IsValid())
        return kStatementFailed;
    search.BindText(1, invoiceNumber);
    search.BindText(2, record.billingDate);
    search.BindInt(3, excluded);

    const QString marker = PageMarker(record);
    InvoiceRecord failedRow;
    bool deleteFailedRow = false;
    InvoiceRecord placeholderRow;
    bool anyRow = false;
    int rc = SQLITE_ROW;
    while ((rc = search.Step()) == SQLITE_ROW) {
        // A failed page of a set (one the service took for a repeat, say) takes only a further page
        // of its invoice; for anything else it counts as no earlier capture.
        const bool failedPage = search.Int(search.ColumnIndex("examine_state")) == 1 &&
                                search.Text(search.ColumnIndex("mergepage")).isEmpty();
        // A state-1 row without a mergepage is kept only when this page would complete its set.
        // Otherwise it is ignored entirely.
        if (failedPage && !TakesFurtherPage(search, detail, marker))
            continue;
        anyRow = true;
        const bool fromOfd = search.Text(search.ColumnIndex("orig_file_name"))
                                 .right(4)
                                 .compare(QLatin1String(".ofd"), Qt::CaseInsensitive) == 0;
        // Whole files and single pages are never merged: a match is a repeat.
        if ((fromOfd && !recheck) || search.Int(search.ColumnIndex("fullpdf")) != 0 || marker.isEmpty() ||
            marker.compare(QLatin1String("1/1"), Qt::CaseInsensitive) == 0) {
            hitText = HitText(search);
            return 1;
        }
        const int rowId = search.Int(search.ColumnIndex("ID"));
        const int rowVid = search.Int(search.ColumnIndex("vid"));
        // A failed page is queued for deletion, and if several match, the last one wins. A match
        // in any other state sets mergeMarker, when the caller passed one, instead.
        if (search.Int(search.ColumnIndex("examine_state")) == 1) {
            failedRow.id = rowId;
            failedRow.vid = rowVid;
            deleteFailedRow = true;
        } else if (mergeMarker) {
            *mergeMarker = true;
        }
        // Looks for a base row holding this record's own image path. Its ID is kept so that row
        // can be deleted after a merge into a non-failed row.
        placeholder.BindText(1, record.imgPath);
        const int found = placeholder.Step();
        if (found != SQLITE_ROW && found != SQLITE_DONE)
            return kStatementFailed;
        if (found == SQLITE_ROW)
            placeholderRow.id = placeholder.Int(0);
        placeholder.Reset();

        const int mergePageColumn = search.ColumnIndex("mergepage");
        if (!search.IsNull(mergePageColumn))
            record.mergePage = search.Text(mergePageColumn);
        // pageText receives the ID of the row being merged into, but only once mergeMarker has
        // been set.
        if (mergeMarker && *mergeMarker)
            record.pageText = QString::number(rowId);

        detail.BindInt(1, rowVid);
        const int detailStep = detail.Step();
        if (detailStep != SQLITE_ROW && detailStep != SQLITE_DONE)
            return kStatementFailed;
        Json::Value detailJson;
        if (detailStep == SQLITE_ROW &&
            StoreJson::Parse(detail.Text(detail.ColumnIndex("val")), detailJson)) {
            if (record.mergePage.isEmpty()) {
                const QString page = StoreJson::NestedText(detailJson, "page");
                // When the stored row has no mergepage, the detail's page text is used as the
                // start of the set. If that is empty too, "?" is used.
                record.mergePage = page.isEmpty() ? QStringLiteral("?") : page;
            }
            // Once the set already holds this page's marker, the page was captured before, so it
            // is reported as a repeat.
            if (record.mergePage.contains(marker)) {
                hitText = HitText(search);
                return 1;
            }
            // For example, a mergePage of "1/2" with the marker "2/2" becomes "1/2&2/2".
            record.mergePage += QLatin1Char('&') + marker;
            if (mergeList) {
                const QString storedPath = search.Text(search.ColumnIndex("img_path"));
                *mergeList << storedPath << record.imgPath
                           << (storedPath.contains(QStringLiteral(".pdf"))
                                   ? marker.section(QLatin1Char('/'), 0, 0)
                                   : QStringLiteral("-1"));
            }
        }
        // The early returns above leave detail unreset, but each of them also ends the method.
        detail.Reset();
    }
    if (rc != SQLITE_DONE)
        return kStatementFailed;
    // The search statement is finalized before any of the deletions below run.
    search.Finalize();
    // The failed page is removed only if some row was actually taken. Its ID is handed back in
    // pageNumber, and both its base row and its detail row are deleted.
    if (anyRow && deleteFailedRow) {
        record.pageNumber = failedRow.id;
        DeleteInvoiceBaseInfo({failedRow});
        DeleteInvoiceInfo({failedRow});
    }
    // The placeholder row is deleted only after a merge into a row that did not fail.
    if (anyRow && mergeMarker && *mergeMarker && placeholderRow.id != 0)
        DeleteInvoiceBaseInfo({placeholderRow});
    // Merging a page into a set is not a repeat, so 0 is returned.
    return 0;
}
