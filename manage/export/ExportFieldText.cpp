/*
 * Turns an invoice's stored field values into the texts that export columns show, and splits
 * flattened detail texts into rows. GetExportFieldText finds a field by key and maps a few coded
 * values; its two shorter overloads pass it the loaded type table. FlatRowViews finds every "&&"
 * once and cuts the rows as views. GetDetailColumnText hands those rows, with a key and the
 * invoice type, to JoinDetailValues, which writes each row's cell for the key into the result and
 * rewrites tax rates as whole percents. The views point into the caller's text, so that text must
 * outlive them.
 */
#include "manage/export/ExportFieldText.h"

#include "core/CodeTables.h"
#include "core/TextUtils.h"
#include "core/config/SystemSettingInfo.h"

#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

const QString kRowSeparator = QStringLiteral("&&");

// Falls back to the caller's value, so an unknown type code leaves the earlier result as it was.
QString TypeName(const QList<InvoiceTypeFields>& types, int code, const QString& fallback)
{
    for (const InvoiceTypeFields& type : types)
        if (type.InvoiceTypeIndex == code)
            return type.InvoiceTypeName;
    return fallback;
}

QString LastFieldValue(const QList<InvoiceFieldItem>& fields, const QString& key)
{
    // Searches from the end, so the last of repeated keys wins, whereas GetExportFieldText takes
    // the first.
    for (auto it = fields.crbegin(); it != fields.crend(); ++it)
        if (it->CloudName == key)
            return it->value;
    return {};
}

bool IsScalarDetailType(int type)
{
    return type == 62 || type == 20 || type == 22 || type == 26 || type == 28 || type == 39;
}

// "13%" and "0.13" both give "13%", written at out; where it ends. The tiny lift keeps binary
// noise (0.07 * 100 = 7.000…01, 0.57 * 100 = 56.99…) from dropping a whole percent when the
// value is cut to an integer.
QChar* WriteWholePercent(QChar* out, QStringView value)
{
    const bool percent = std::find(value.begin(), value.end(), u'%') != value.end(); // a short value
    const double number = percent ? _wtof(value) : _wtof(value) * 100;
    char digits[32];
    // The lift takes the value's sign, so it moves away from zero on both sides: -0.13 gives about
    // -13.000…, which is lifted past -13 and cut to -13.
    const char* end = std::to_chars(digits, digits + sizeof digits,
                                    static_cast<long long>(std::trunc(number + std::copysign(1e-7, number))))
                          .ptr;
    for (const char* d = digits; d != end; ++d)
        *out++ = QChar(char16_t(*d));
    *out++ = u'%';
    return out;
}
constexpr qsizetype kWholePercentRoom = 21; // a sign, 19 digits and "%"

// Appends the key's cells of the rows, joined by ",".
void JoinDetailCells(const QString& key, QString& result, int type, const QList<QStringView>& rows)
{
    // Up to sixteen rows fit without a heap allocation; more rows spill to the heap.
    QVarLengthArray<QStringView, 16> values;
    for (const QStringView row : rows)
        values.append(FlatFieldView(row, key));
    JoinDetailValues(key, result, type, values);
}

bool IsScalarDetail(const QString& key, int type)
{
    return IsScalarDetailType(type) || (key == QLatin1String("taxRate") && (type == 3 || type == 93));
}

} // namespace

void JoinDetailValues(const QString& key, QString& result, int type, std::span<const QStringView> values)
{
    // Type 35 keeps its tax-rate cells as written rather than as whole percents.
    const bool percent = key == QLatin1String("taxRate") && type != 35;
    // Written straight into result, room made once: a cell's appends cost more than its text.
    qsizetype room = 0;
    // The room is an upper bound: each value's length, or the widest percent, plus one for a
    // possible comma. The unused tail is cut at the end. For the values "a" and "bc" it reserves 2
    // + 3 = 5 and keeps 4, giving "a,bc".
    for (const QStringView v : values)
        room += (percent && !v.isEmpty() ? kWholePercentRoom : v.size()) + 1;
    const qsizetype base = result.size();
    result.resize(base + room);
    // Writing through data() is valid only after the resize above has made room.
    QChar* write = result.data() + base;
    for (size_t k = 0; k < values.size(); ++k) {
        const QStringView v = values[k];
        if (percent && !v.isEmpty())
            write = WriteWholePercent(write, v);
        else
            write = std::copy(v.begin(), v.end(), write);
        // A comma follows each non-empty value except the last, and an empty value adds neither
        // text nor comma. So "a", "", "b" gives "a,b".
        if (k + 1 < values.size() && !v.isEmpty())
            *write++ = u',';
    }
    // Cuts the spare room so that result ends right after the last character written.
    result.truncate(write - result.constData());
}

bool DetailColumnJoinsGoodsRows(const QString& key, int type)
{
    return type != 61 && type != 27 && !IsScalarDetail(key, type);
}

void GetExportFieldText(const QString& key, QString& result, const QList<InvoiceFieldItem>& fields,
                        const QList<InvoiceTypeFields>& types, bool mapSignature)
{
    // Only the first field with the key is used; the loop returns after it, whatever its value.
    for (const InvoiceFieldItem& item : fields) {
        if (item.CloudName != key)
            continue;
        if (key == QLatin1String("invoiceType")) {
            result = TypeName(types, _wtoi(item.value), result);
        } else if (key == QLatin1String("state")) {
            // Any other state value leaves result unchanged.
            if (item.value == QLatin1String("1"))
                result = QStringLiteral("未作废");
            else if (item.value == QLatin1String("2"))
                result = QStringLiteral("作废");
        } else if (mapSignature && key == QLatin1String("signatureFlag")) {
            if (item.value == QLatin1String("1"))
                result = QStringLiteral("是");
            else if (item.value == QLatin1String("0"))
                result = QStringLiteral("否");
        } else {
            result = item.value;
        }
        return;
    }
    // Reached only when no field has the key. These two keys then get a default text, and any
    // other key leaves result alone.
    if (key == QLatin1String("isCheck"))
        result = QStringLiteral("是");
    else if (key == QLatin1String("uses"))
        result = QStringLiteral("抵扣");
}

void GetExportFieldText(const QString& key, QString& result, const QList<InvoiceFieldItem>& fields)
{
    // Reads the type table from the current settings snapshot on every call.
    GetExportFieldText(key, result, fields, SystemSettingSnapshot()->vecInvoiceType);
}

void GetManageExportFieldText(const QString& key, QString& result, const QList<InvoiceFieldItem>& fields)
{
    // With mapSignature false, "signatureFlag" keeps its raw value.
    GetExportFieldText(key, result, fields, SystemSettingSnapshot()->vecInvoiceType, false);
}

int CountFlatRows(const QString& text)
{
    int n = 0;
    // Each search starts one past the previous hit, so the overlapping "&&" in "&&&" counts twice.
    // n hits give n + 1 rows, and a text without any gives 1.
    for (qsizetype p = IndexOfToken(text, kRowSeparator); p >= 0;
         p = IndexOfToken(text, kRowSeparator, p + 1))
        ++n;
    return n + 1;
}

QString TakeFirstFlatRow(const QString& text, QString& rest)
{
    // Appending "&&" turns a text without a separator into a single row: "a" gives the row "a" and
    // the rest "". "a&&b" gives "a" with the rest "b&&".
    const QString t = text + kRowSeparator;
    const qsizetype p = t.indexOf(kRowSeparator);
    rest = t.mid(p + kRowSeparator.size());
    return t.left(p);
}

QList<QStringView> FlatRowViews(const QString& text)
{
    // The walk above in one pass: while the rest holds a "&&" each row ends there; once it holds
    // none, its last row is the rest (less a trailing "&", which pairs with the appended "&&")
    // and every later row is empty. Every "&&" is found once: the count takes each, the walk the
    // first one past the row before.
    QVarLengthArray<qsizetype, 16> hits;
    // Collects every hit, overlapping ones included, exactly as CountFlatRows finds them.
    for (qsizetype p = IndexOfToken(text, kRowSeparator); p >= 0;
         p = IndexOfToken(text, kRowSeparator, p + 1))
        hits.append(p);
    QList<QStringView> rows;
    rows.reserve(hits.size() + 1);
    const QStringView whole(text);
    qsizetype offset = 0;
    qsizetype next = 0;
    bool ended = false;
    // Makes one row per hit plus one, so the result has CountFlatRows rows. For "a&&&b" the hits
    // are 1 and 2. The first row is "a" and the offset moves to 3. Hit 2 is passed over because it
    // lies inside the separator already taken. The rows "&b" and then an empty row follow.
    for (qsizetype k = 0; k <= hits.size(); ++k) {
        while (next < hits.size() && hits[next] < offset)
            ++next;
        if (ended) {
            rows.append(QStringView());
        } else if (next < hits.size()) {
            rows.append(whole.mid(offset, hits[next] - offset));
            offset = hits[next] + kRowSeparator.size();
        } else {
            const QStringView rest = whole.mid(offset);
            rows.append(rest.endsWith(u'&') ? rest.chopped(1) : rest);
            ended = true;
        }
    }
    return rows;
}

QStringList FlatRows(const QString& text)
{
    QStringList rows;
    for (const QStringView row : FlatRowViews(text))
        rows.append(row.toString());
    return rows;
}

void GetDetailColumnText(const QString& key, QString& result, const InvoiceRecord& record,
                         const QList<QStringView>& goodsRows)
{
    const int type = record.invoiceType;
    // Types 61 and 27 take their rows from the record's own "flights" text and ignore goodsRows.
    if (type == 61 || type == 27) {
        QString flat;
        GetExportFieldText(QStringLiteral("flights"), flat, record.fields);
        JoinDetailCells(key, result, type, FlatRowViews(flat));
    } else if (IsScalarDetail(key, type)) {
        // Scalar keys read one field: the last one with the key in the record's fields.
        result = LastFieldValue(record.fields, key);
    } else {
        JoinDetailCells(key, result, type, goodsRows);
    }
}

void GetDetailColumnText(const QString& key, QString& result, const InvoiceRecord& record)
{
    const int type = record.invoiceType;
    QString flat;
    // Only a key that joins goods rows needs the "invoiceLists" text. Otherwise flat stays empty
    // and FlatRowViews gives one empty row, which the flights and scalar branches never read.
    if (DetailColumnJoinsGoodsRows(key, type))
        GetExportFieldText(QStringLiteral("invoiceLists"), flat, record.fields);
    // The views point into flat, which lives until this call returns.
    GetDetailColumnText(key, result, record, FlatRowViews(flat));
}

bool GetRecordColumnText(QString& result, const InvoiceRecord& record, const InvoiceFieldItem& column)
{
    return GetRecordColumnText(result, record, column.CloudName);
}

RecordTextReader RecordColumnReader(const QString& key)
{
    // Each lambda captures nothing, so it converts to the plain function pointer RecordTextReader.
    if (key == QLatin1String("collectionType"))
        return [](const InvoiceRecord& r) { return GetInputTypeName(r.collectionType); };
    if (key == QLatin1String("createTime"))
        return [](const InvoiceRecord& r) { return r.createTime; };
    if (key == QLatin1String("checkCode"))
        return [](const InvoiceRecord& r) { return r.checkCode; };
    if (key == QLatin1String("inputer"))
        return [](const InvoiceRecord& r) { return r.inputer; };
    return nullptr;
}

bool GetRecordColumnText(QString& result, const InvoiceRecord& record, const QString& key)
{
    const RecordTextReader reader = RecordColumnReader(key);
    if (reader)
        result = reader(record);
    return reader != nullptr;
}
