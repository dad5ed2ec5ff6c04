/*
 * Builds the texts, colour and examine-state tip of one capture-list row from an invoice record.
 * FormatCaptureRow walks the title fields, giving a column only to shown ones. For each key it
 * picks its source in a fixed order: row number, examine state, type name, input type, collection
 * type, a record member, then custom, upload and recognised values. Several steps can set the row
 * colour, and the last to run decides it. SummarizeGoods and ShortenCellValue shape long
 * recognised values for a cell.
 */
#include "capture/CaptureRowFormat.h"

#include "core/CodeTables.h"
#include "core/TextUtils.h"
#include "store/StoredRecordReader.h"

#include <QRegularExpression>

namespace {

constexpr int kFirstFieldColumn = 2;
constexpr int kSummaryLimit = 150;

bool IsFailedState(int state)
{
    // All three failure states colour the row red.
    return state == kExamineFailed || state == kExamineVerifyFailed || state == kExamineDuplicate;
}

QString TypeName(int invoiceType, const SystemSettingInfo& settings)
{
    QString name;
    // The loop does not stop at a match, so with repeated indexes the last match names the type;
    // no match leaves the cell empty.
    for (const InvoiceTypeFields& type : settings.vecInvoiceType)
        if (type.InvoiceTypeIndex == invoiceType)
            name = type.InvoiceTypeName;
    return name;
}

// The standard columns that show one of the record's own members; false for any other key.
bool RecordColumnText(const InvoiceRecord& r, const QString& key, QString& text)
{
    // Built once; several column keys differ from the member they read, e.g. "inputTime" shows
    // createTime and "ImagePath" shows imgPath.
    static const QMap<QString, QString InvoiceRecord::*> members{
        {QStringLiteral("totalAmount"), &InvoiceRecord::totalAmount},
        {QStringLiteral("billingDate"), &InvoiceRecord::billingDate},
        {QStringLiteral("ImagePath"), &InvoiceRecord::imgPath},
        {QStringLiteral("inputTime"), &InvoiceRecord::createTime},
        {QStringLiteral("amountTax"), &InvoiceRecord::amountTax},
        {QStringLiteral("invoiceCode"), &InvoiceRecord::invoiceCode},
        {QStringLiteral("invoiceNumber"), &InvoiceRecord::invoiceNumber},
        {QStringLiteral("salesName"), &InvoiceRecord::salesName},
        {QStringLiteral("purchaserName"), &InvoiceRecord::purchaserName},
        {QStringLiteral("inputer"), &InvoiceRecord::inputer},
        {QStringLiteral("operator"), &InvoiceRecord::operator_},
        {QStringLiteral("userName"), &InvoiceRecord::userName},
        {QStringLiteral("costType"), &InvoiceRecord::costType},
        {QStringLiteral("trueAmount"), &InvoiceRecord::trueAmount},
        {QStringLiteral("cause"), &InvoiceRecord::cause},
        {QStringLiteral("origFileName"), &InvoiceRecord::origFileName},
    };
    const auto it = members.constFind(key);
    if (it == members.constEnd())
        return false;
    text = r.*(it.value());
    // The list reads the tax-inclusive amount with two decimals; the pre-tax one shows alike
    // (an attachment row stores "0.0").
    static const QRegularExpression plainNumber(QStringLiteral("^-?[0-9]{1,15}(\\.[0-9]{0,15})?$"));
    // Only plain numbers of up to 15 integer digits go through TwoDecimals, e.g. "1234.5";
    // "1,234.5" has a comma and is shown as stored.
    if (key == u"totalAmount" && plainNumber.match(text).hasMatch())
        text = StoredRecordReader::TwoDecimals(text);
    return true;
}

void FillStateCell(const InvoiceRecord& r, int column, CaptureRowView& view)
{
    // Cleared first, so a state without a matching check leaves no tip.
    view.tip.clear();
    if (IsFailedState(r.examineState)) {
        for (const InvoiceCheckResult& check : r.linkInfo) {
            // A failed state takes the message of its first failed check; the colour is only set
            // here when such a check exists.
            if (check.code == InvoiceCheckResult::Failed) {
                view.tip = check.msg;
                view.color = kCaptureRed;
                break;
            }
        }
    } else if (r.examineState == kExamineSuspect) {
        // Suspect rows take the tip of the last check with code 6 and are always orange.
        for (const InvoiceCheckResult& check : r.linkInfo)
            if (check.code == 6)
                view.tip = check.msg;
        view.color = kCaptureOrange;
    } else {
        // Black replaces any red set earlier for the re-check state, until a later shown field
        // sets it red again.
        view.color = kCaptureBlack;
    }
    view.cells[column] = GetExamineStateText(r.examineState);
    view.stateColumn = column;
}

QString FieldItemText(const InvoiceFieldItem& item, int invoiceType)
{
    if (item.CloudName == u"invoiceLists")
        return SummarizeGoods(item.value);
    if (item.CloudName == u"state")
        return GetInvoiceStateName(item.value, invoiceType);
    if (item.CloudName == u"signatureFlag")
        return item.value == u"1"   ? QStringLiteral("是")
               : item.value == u"0" ? QStringLiteral("否")
                                    : QString();
    return ShortenCellValue(item.value);
}

// Custom fields, the upload state and recognised fields, in that order; later ones win.
void FillOtherCell(const InvoiceRecord& r, const QString& key, int column, const SystemSettingInfo& settings,
                   CaptureRowView& view)
{
    if (r.momeInfo.contains(key))
        view.cells[column] = r.momeInfo.value(key);
    if (settings.upLoadSetting.SelectState == 1 && key == u"pushState") {
        // The upload state is stored as code, "&&&", text; e.g. "-1&&&abc" shows "abc" in orange.
        // Without the separator the cell keeps the custom value.
        const int cut = r.uploadState.indexOf(QStringLiteral("&&&"));
        if (cut >= 0) {
            view.cells[column] = r.uploadState.mid(cut + 3);
            if (r.uploadState.left(cut) == u"-1")
                view.color = kCaptureOrange;
        }
    }
    for (const InvoiceFieldItem& item : r.fields) {
        // The first recognised field with that key wins.
        if (item.CloudName == key) {
            view.cells[column] = FieldItemText(item, r.invoiceType);
            break;
        }
    }
}

} // namespace

QString ShortenCellValue(const QString& value)
{
    // The cut starts above 64 characters but keeps up to 250, so a 100-character value shows whole
    // plus "...", and a 300-character one shows its first 250 plus "...".
    return value.size() > 64 ? value.left(250) + QStringLiteral("...") : value;
}

QString SummarizeGoods(const QString& flatText)
{
    QString summary;
    // Rows are split on "&&" and cells on "&0_0&". Each cell "name:value" becomes the name's label
    // followed by ":value" (the colon is kept), e.g. "a:1&0_0&b:2" gives label(a) ":1," label(b)
    // ":2;". A cell without a colon gets an empty name's label and its whole text.
    for (const QString& row : SplitString(QStringLiteral("&&"), flatText)) {
        const QStringList cells = SplitString(QStringLiteral("&0_0&"), row);
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const QString& cell = cells[i];
            const qsizetype colon = cell.indexOf(u':');
            summary += GetInvoiceFieldLabel(colon < 0 ? QString() : cell.left(colon));
            if (cell.isEmpty() || colon == cell.size() - 1)
                summary += QStringLiteral(": ");
            else
                summary += colon < 0 ? cell : cell.mid(colon);
            if (i + 1 < cells.size())
                summary += u',';
            // Reaching the limit inside a row returns with "......". Passing it only after a row's
            // ";" stops without the marker.
            if (summary.size() >= kSummaryLimit)
                return summary + QStringLiteral("......");
        }
        summary += u';';
        if (summary.size() > kSummaryLimit)
            break;
    }
    return summary;
}

CaptureRowView FormatCaptureRow(const InvoiceRecord& r, const QList<TitleFieldInfo>& fields, int rowNumber,
                                const SystemSettingInfo& settings)
{
    CaptureRowView view;
    // The mark is shown only for records with attachments that are not attachments themselves.
    if (!r.annexid.isEmpty() && r.invoiceType != kInvoiceAttachment)
        view.cells[1] = QStringLiteral("☄");
    if (IsFailedState(r.examineState))
        view.color = kCaptureRed;
    // One before the first field column, so the first shown field lands on column 2; hidden fields
    // take no column.
    int column = kFirstFieldColumn - 1;
    for (const TitleFieldInfo& field : fields) {
        if (!field.bShow)
            continue;
        ++column;
        const QString& key = field.FieldNameEN;
        // Numbered from the row's place across pages, skipping every colour step.
        if (key == u"index") {
            view.cells[column] = QString::number(rowNumber);
            continue;
        }
        // Re-check state 2 turns the row red before each shown non-index field.
        if (r.veragainState == 2)
            view.color = kCaptureRed;
        QString text;
        if (key == u"examineState")
            FillStateCell(r, column, view);
        else if (key == u"invoiceType")
            view.cells[column] = TypeName(r.invoiceType, settings);
        else if (key == u"inputType")
            view.cells[column] = QString();
        else if (key == u"collectionType")
            view.cells[column] = GetInputTypeName(r.collectionType);
        else if (RecordColumnText(r, key, text))
            view.cells[column] = text;
        else
            FillOtherCell(r, key, column, settings, view);
    }
    return view;
}
