/*
 * Reads the invoice parts of cloud answers into records: check results from the "linkInfo" text,
 * the members every answer shares, and a field list built from the detail text with the type
 * definitions of the settings snapshot. KeepAnswerMembersInFields and KeepRecordAmounts only edit
 * items already in record.fields, so they change nothing until the fields are filled.
 */
#include "cloud/InvoiceAnswerReader.h"

#include "cloud/InvoiceFlatten.h"
#include "cloud/ScratchFile.h"
#include "core/Folders.h"
#include "core/JsonAccess.h"
#include "core/JsonMember.h"
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"

namespace {

// One check of "linkInfo": its key, its display name, whether it is read even when missing, and
// whether the list set includes it.
struct CheckDef {
    const char* key;
    const char* name;
    bool always;
    bool inListEight;
};

// The results follow this order. breakLaw is in the list set but read only when present; the last
// two checks are read only when present and only by the full set.
constexpr CheckDef kChecks[] = {
    {"ocrRecog", "OCR识别", true, true},
    {"redChapter", "红章检测", true, true},
    {"breakLaw", "税收违法失信企业", false, true},
    {"autoVer", "自动查验", true, true},
    {"disHead", "购方名称检测", true, true},
    {"orgBlacklist", "企业黑名单检测", true, true},
    {"goodsBlacklist", "货物黑名单检测", true, true},
    {"repeatEntry", "重复录入检测", true, true},
    {"checkCrossYear", "跨年发票检测", false, false},
    {"falsePrint", "套打发票检测", false, false},
};

// With this code, the display name of the falsePrint result gets the "[已忽略]" suffix.
constexpr int kFalsePrintIgnored = 5;

} // namespace

bool AppendCheckResults(const QString& linkInfoText, CheckSet set, QList<InvoiceCheckResult>& results)
{
    Json::Value link;
    if (!JsonParseString(linkInfoText.toStdString(), link))
        return false;
    // Example: a link that holds only "ocrRecog" gives seven results under either set, one for
    // each always-read check; breakLaw, checkCrossYear and falsePrint are skipped.
    for (const CheckDef& check : kChecks) {
        if (set == CheckSet::ListEight && !check.inListEight)
            continue;
        if (!check.always && !JsonHasMember(link, check.key))
            continue;
        InvoiceCheckResult result;
        result.code = JsonGetInt2(link, check.key, "code");
        result.msg = JsonGetCString2(link, check.key, "msg");
        result.name = QString::fromUtf8(check.name);
        if (std::string_view(check.key) == "falsePrint" && result.code == kFalsePrintIgnored)
            result.name += QStringLiteral("[已忽略]");
        results.append(result);
    }
    return true;
}

void ReadInvoiceAnswerMembers(const Json::Value& e, InvoiceRecord& r)
{
    // The nested codes read "value", except examineState, which reads "val". The record's id comes
    // from "purId".
    r.annexid = JsonGetCString(e, "annexid");
    r.orgId = JsonGetInt(e, "orgId");
    r.origFileName = JsonGetCString(e, "origFileName");
    r.vid = JsonGetInt(e, "vid");
    r.uid = JsonGetInt(e, "uid");
    r.annexType = JsonGetInt2(e, "annexType", "value");
    r.annexTypeDesc = JsonGetCString2(e, "annexType", "description");
    r.voucherPath = JsonGetCString(e, "voucherPath");
    r.invoiceNumber = JsonGetCString(e, "invoiceNumber");
    r.invoiceTypeDesc = JsonGetCString2(e, "invoiceType", "description");
    r.invoiceType = JsonGetInt2(e, "invoiceType", "value");
    r.inputTypeDesc = JsonGetCString2(e, "inputType", "description");
    r.inputType = JsonGetInt2(e, "inputType", "value");
    r.examineStateDesc = JsonGetCString2(e, "examineState", "description");
    r.examineState = JsonGetInt2(e, "examineState", "val");
    r.id = JsonGetInt(e, "purId");
    r.invoiceCode = JsonGetCString(e, "invoiceCode");
    r.purchaserName = JsonGetCString(e, "purchaserName");
    r.checkCode = JsonGetCString(e, "checkCode");
    r.collectionTypeDesc = JsonGetCString2(e, "collectionType", "description");
    r.collectionType = JsonGetInt2(e, "collectionType", "value");
    r.totalAmount = JsonGetCString(e, "totalAmount");
    r.amountTax = JsonGetCString(e, "amountTax");
    r.billingDate = JsonGetCString(e, "billingDate");
    r.inputer = JsonGetCString(e, "inputer");
    r.salesName = JsonGetCString(e, "salesName");
}

void FillFieldsFromInvoiceInfo(const QString& invoiceInfoText, int excludedType, InvoiceRecord& record)
{
    Json::Value info;
    if (!JsonParseString(invoiceInfoText.toStdString(), info))
        return;
    QList<InvoiceFieldItem> fields;
    // When the record is of excludedType, or its type has no settings entry, the field list ends
    // up empty. Only the first matching entry is used.
    if (record.invoiceType != excludedType) {
        const auto settings = SystemSettingSnapshot();
        for (const InvoiceTypeFields& type : settings->vecInvoiceType) {
            if (type.InvoiceTypeIndex != record.invoiceType)
                continue;
            for (const InvoiceFieldItem& def : type.vecFields) {
                InvoiceFieldItem item = def;
                const Json::Value v = JsonGetValue(info, def.CloudName.toStdString().c_str());
                // A null value also goes through the flattener, which returns an empty text for
                // anything that is not an array. So a missing plain field reads as empty.
                if (v.isNull() || v.isArray())
                    item.value = FlattenDetailRows(v, def.details, MissingCell::Empty);
                else if (v.isIntegral())
                    item.value = JsonIntegralOrText(v);
                else
                    item.value = JsonValueToCString(v).replace(QStringLiteral("<br/>"), QStringLiteral(";"));
                fields.append(item);
            }
            break;
        }
    }
    record.fields = fields;
}

void KeepAnswerMembersInFields(const QString& invoiceInfoText, InvoiceRecord& record)
{
    Json::Value info;
    if (!JsonParseString(invoiceInfoText.toStdString(), info) || !info.isObject())
        return;
    const std::pair<const char*, const QString*> members[] = {
        {"invoiceCode", &record.invoiceCode},    {"invoiceNumber", &record.invoiceNumber},
        {"billingDate", &record.billingDate},    {"checkCode", &record.checkCode},
        {"totalAmount", &record.totalAmount},    {"amountTax", &record.amountTax},
        {"salesName", &record.salesName},        {"purchaserName", &record.purchaserName},
        {"commodityName", &record.commodityName}};
    // Only a key wholly absent from the detail takes the answer's value. A key that is present
    // with an empty or null value keeps the detail's value.
    for (InvoiceFieldItem& field : record.fields)
        for (const auto& [key, member] : members)
            if (field.CloudName == QLatin1String(key) && !info.isMember(key))
                field.value = *member;
}

void KeepRecordAmounts(InvoiceRecord& answer, const InvoiceRecord& record)
{
    // The first "amountTax" field always takes the record's amount with tax, even when the answer
    // brought its own.
    if (answer.amountTax.isEmpty())
        answer.amountTax = record.amountTax;
    for (InvoiceFieldItem& field : answer.fields)
        if (field.CloudName == QLatin1String("amountTax")) {
            field.value = record.amountTax;
            break;
        }
    // An answer with its own amount before tax keeps it. Otherwise the record's amount fills the
    // member, and also the first "totalAmount" field if that field is empty.
    if (!answer.totalAmount.isEmpty())
        return;
    answer.totalAmount = record.totalAmount;
    for (InvoiceFieldItem& field : answer.fields)
        if (field.CloudName == QLatin1String("totalAmount")) {
            if (field.value.isEmpty())
                field.value = record.totalAmount;
            break;
        }
}

QDir TodaysImageFolder()
{
    constexpr int kServerDate = 5; // yyyy-MM-dd
    // Without an image path set, the default library: never the process's working folder.
    const QDir day(QDir(ImageLibraryFolder()).filePath(FormatServerTime(kServerDate)));
    // The result of mkpath is not checked, so the caller gets the path even when the folder could
    // not be made.
    day.mkpath(QStringLiteral("."));
    return day;
}
