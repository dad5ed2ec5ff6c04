/*
 * Builds the rows and texts the recognition path derives from a record besides the cloud's
 * answers: the failure row of an unrecognised image, the keys a duplicate search compares, the
 * check-result JSON and the marking of one failed check. The kChecks table pairs each check's
 * label with its JSON key in a fixed order. The failure row and the JSON both walk that table, and
 * FindCheck matches a record's checks to it by label.
 */
#include "capture/RecognitionRecords.h"

#include "cloud/UserInfo.h"
#include "core/CodeTables.h"
#include "core/JsonEscape.h"
#include "core/ServerClock.h"

#include <algorithm>

namespace {

struct CheckName {
    const char* label;
    const char* key;
};

// The cloud's checks in the order of its answers and of the push body.
constexpr CheckName kChecks[] = {
    {"OCR识别", "ocrRecog"},
    {"红章检测", "redChapter"},
    {"税收违法失信企业", "breakLaw"},
    {"自动查验", "autoVer"},
    {"购方名称检测", "disHead"},
    {"企业黑名单检测", "orgBlacklist"},
    {"货物黑名单检测", "goodsBlacklist"},
    {"重复录入检测", "repeatEntry"},
    {"跨年发票检测", "checkCrossYear"},
    {"套打发票检测", "falsePrint"},
};
// Index of the last kChecks entry. The JSON leaves out only this check when the record lacks it,
// so it holds nine or ten members.
constexpr int kFalsePrint = 9;

const InvoiceCheckResult* FindCheck(const InvoiceRecord& record, const QString& name)
{
    const auto it = std::find_if(record.linkInfo.begin(), record.linkInfo.end(),
                                 [&](const InvoiceCheckResult& check) { return check.name == name; });
    return it == record.linkInfo.end() ? nullptr : &*it;
}

} // namespace

QString LastFieldValue(const InvoiceRecord& record, const QString& key, int count)
{
    QString value;
    // A negative count reads every field, and a count past the list is clipped: count 5 on 3
    // fields reads fields 0 to 2.
    const qsizetype end = count < 0 ? record.fields.size() : std::min<qsizetype>(count, record.fields.size());
    for (qsizetype i = 0; i < end; ++i)
        if (record.fields[i].CloudName == key)
            value = record.fields[i].value; // the last match wins
    return value;
}

InvoiceRecord RecognitionFailureRecord(const QString& path, const QString& origName)
{
    InvoiceRecord record;
    record.imgPath = path;
    record.origFileName = origName;
    record.examineState = kExamineFailed;
    record.invoiceType = kInvoicePendingImage;
    record.annexType = kInvoicePendingImage;
    record.collectionType = kInputImage;
    record.inputType = kInputScanner;
    record.angle = 0;
    record.createTime = FormatServerTime(5);
    record.uid = g_CurUser.uid;
    record.orgId = g_CurUser.orgId;
    record.depId = g_CurUser.depId;
    record.inputer = g_CurUser.name;
    record.uploadState = QStringLiteral("2&&&未上传");
    for (const CheckName& check : kChecks) {
        // Compared by address, so only the first table entry is marked failed and each later one
        // gets NotRun.
        const bool ocr = &check == &kChecks[0];
        record.linkInfo.append({ocr ? InvoiceCheckResult::Failed : InvoiceCheckResult::NotRun,
                                QString::fromUtf8(check.label),
                                ocr ? QStringLiteral("检测失败") : QStringLiteral("不检测")});
    }
    return record;
}

DuplicateKeys DuplicateKeysOf(const InvoiceRecord& record, const QList<InvoiceTypeFields>& types)
{
    DuplicateKeys keys;
    // Pending images and attachments get empty keys, as does a type missing from types.
    if (record.invoiceType == kInvoicePendingImage || record.invoiceType == kInvoiceAttachment)
        return keys;
    const auto type = std::find_if(types.begin(), types.end(), [&](const InvoiceTypeFields& t) {
        return t.InvoiceTypeIndex == record.invoiceType;
    });
    if (type == types.end())
        return keys;
    // Only as many fields as the type configures are searched: a type with 6 fields reads the
    // record's fields 0 to 5, and a matching field after them is ignored.
    const int count = static_cast<int>(type->vecFields.size());
    if (record.invoiceType == 20 || record.invoiceType == 39)
        keys.ticket = LastFieldValue(record, QStringLiteral("number"), count);
    else if (record.invoiceType == 27)
        keys.ticket = LastFieldValue(record, QStringLiteral("printNumber"), count);
    else {
        keys.code = LastFieldValue(record, QStringLiteral("invoiceCode"), count);
        keys.number = LastFieldValue(record, QStringLiteral("invoiceNumber"), count);
    }
    return keys;
}

QString BuildCheckResultJson(InvoiceRecord record)
{
    if (record.linkInfo.isEmpty())
        return {};
    QString json = QStringLiteral("{");
    // A missing check before the last is written as code 0 with its table label, so once linkInfo
    // is non-empty the first nine members always appear.
    for (int i = 0; i <= kFalsePrint; ++i) {
        const QString label = QString::fromUtf8(kChecks[i].label);
        const InvoiceCheckResult* check = FindCheck(record, label);
        if (i == kFalsePrint && !check)
            break;
        const InvoiceCheckResult result =
            check ? *check : InvoiceCheckResult{0, label, QStringLiteral("不检测")};
        // Entry 0 is always written, so no member starts with a comma.
        if (i > 0)
            json += u',';
        json += QStringLiteral("\"%1\":{\"code\":%2,\"msg\":%3}")
                    .arg(QString::fromLatin1(kChecks[i].key))
                    .arg(result.code)
                    .arg(JsonQuote(result.msg));
    }
    json += u'}';
    return JsonEscape(json);
}

void MarkCheckFailed(InvoiceRecord& record, const QString& name, const QString& msg)
{
    // Only the first check with this name changes. With none, a failed check is appended, so the
    // record always ends holding it.
    for (InvoiceCheckResult& check : record.linkInfo)
        if (check.name == name) {
            check.code = InvoiceCheckResult::Failed;
            check.msg = msg;
            return;
        }
    record.linkInfo.append({InvoiceCheckResult::Failed, name, msg});
}
