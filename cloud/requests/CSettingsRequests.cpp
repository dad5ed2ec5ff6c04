/*
 * Reads and writes an organisation's settings on the cloud service: company records, invoice check
 * and input switches, blacklists, fee types, the memo and the import template download. Requests
 * are CloudForm bodies sent through SendCloudForm or the PostForCode and PostWithMsgOnFailure
 * helpers. The answers yield a code and, where read, a message or data. FillInvoiceSetups maps the
 * selInvoiceSetups answer onto OrgInvoiceSetups, including the fee-type list, which arrives as
 * JSON text inside the answer and is parsed a second time by ParseFeeTypes.
 * SelInvoiceSetups(orgId) writes the result into g_SystemSetting and calls PublishSystemSetting
 * only after success.
 */
#include "cloud/requests/CSettingsRequests.h"

#include "cloud/FormRequest.h"
#include "cloud/requests/DownloadRequests.h"
#include "core/JsonAccess.h"
#include "core/TextUtils.h"
#include "core/config/SystemSettingInfo.h"

namespace {

int ReadInt(const Json::Value& data, const char* key)
{
    return JsonGetInt(data, key);
}

// Gives 0 or 1 whatever JSON type the member has, by going through JsonValueToBool.
int ReadTruth(const Json::Value& data, const char* key)
{
    return JsonValueToBool(JsonGetValue(data, key)) ? 1 : 0;
}

// feeTypelist arrives as a JSON string inside the answer. Text that does not parse, or is not an
// array, yields an empty list.
QList<FeeTypeInfo> ParseFeeTypes(const QString& text)
{
    QList<FeeTypeInfo> feeTypes;
    Json::Value list;
    if (!JsonParseString(text.toStdString(), list) || !list.isArray())
        return feeTypes;
    for (const Json::Value& element : list) {
        FeeTypeInfo fee;
        fee.key = JsonGetCString(element, "key");
        const Json::Value rules = JsonGetValue(element, "value");
        // An entry whose "value" is not an array is still kept, with no rules.
        if (rules.isArray()) {
            for (const Json::Value& r : rules) {
                FeeTypeRule rule;
                rule.name = JsonGetCString(r, "name");
                rule.fieldKey = JsonGetCString(r, "fieldKey");
                // fieldValue is split at each '#', so "a#b" becomes the two values a and b.
                rule.fieldValue = SplitString(QStringLiteral("#"), JsonGetCString(r, "fieldValue"));
                fee.value.append(rule);
            }
        }
        feeTypes.append(fee);
    }
    return feeTypes;
}

void FillInvoiceSetups(const Json::Value& data, OrgInvoiceSetups& s)
{
    // Both blacklists arrive as one comma-joined string, the same form UpdOrgBlacklist and
    // UpdGoodsBlacklist send: "A,B" becomes A and B.
    s.orgBlacklist = SplitString(QStringLiteral(","), JsonGetCString(data, "orgBlacklist"));
    s.goodsBlacklist = SplitString(QStringLiteral(","), JsonGetCString(data, "goodsBlacklist"));
    s.openVererrorAgain = ReadInt(data, "openVererrorAgain");
    s.openVersuccessClear = ReadInt(data, "openVersuccessClear");
    s.payeeSwitch = ReadInt(data, "payeeSwitch");
    s.subsidyTicket = ReadInt(data, "subsidyTicket");
    s.returnVoucher = ReadTruth(data, "returnVoucher");
    s.disHead = ReadInt(data, "disHead");
    s.crossOrgInput = ReadInt(data, "crossOrgInput");
    s.redChapterDetection = ReadInt(data, "redChapterDetection");
    s.repeatEntry = ReadInt(data, "repeatEntry");
    s.openGoodsBlacklist = ReadInt(data, "openGoodsBlacklist");
    s.openOrgBlacklist = ReadInt(data, "openOrgBlacklist");
    s.setId = ReadInt(data, "setId");
    s.openCheckLaw = ReadTruth(data, "openCheckLaw");
    // The cross-year fields are set only when the answer has the member, so an absent member
    // leaves the earlier values in s.
    if (JsonHasMember(data, "checkCrossYear")) {
        QString date = JsonGetCString(data, "checkCrossYear");
        // Slashes become dashes and '+' becomes '*'. For example "12/31" turns into "12-31" with
        // bCheckCrossYear 1. An empty value gives bCheckCrossYear 0 and checkCrossYear "01-01".
        date.replace(u'/', u'-').replace(u'+', u'*');
        s.bCheckCrossYear = date.isEmpty() ? 0 : 1;
        s.checkCrossYear = date.isEmpty() ? QStringLiteral("01-01") : date;
    }
    s.falsePrint = ReadTruth(data, "falsePrint");
    s.openMome = ReadTruth(data, "openMome");
    s.mome = JsonGetCString(data, "mome");
    s.feeTypelist = ParseFeeTypes(JsonGetCString(data, "feeTypelist"));
}

} // namespace

int CSettingsRequests::SetMome(int setId, int openMome, const QString& mome, QString& message)
{
    ApiAnswer answer;
    // The memo carries a value of its own, so the body ends without the "mome=''" of the tail.
    const QString body =
        CloudForm().Add("setId", setId).Add("openMome", openMome).Add("mome", mome).Fields() +
        QStringLiteral("&format=json");
    if (!SendCloudForm("/setups/setMome", body, answer))
        return -1;
    message = answer.Msg();
    return answer.code;
}

QList<CompanyInfo> CSettingsRequests::SelOrgSetups(int orgId, int uid)
{
    QList<CompanyInfo> companies;
    ApiAnswer answer;
    // The send result is not tested here. The list is filled only from a successful answer whose
    // data is an array.
    SendCloudForm("/setups/selOrgSetups", CloudForm().Add("orgId", orgId).Add("uid", uid).Body(), answer);
    if (!answer.IsSuccess() || !answer.Data().isArray())
        return companies;
    for (const Json::Value& e : answer.Data()) {
        CompanyInfo c;
        c.orgId = JsonGetInt(e, "orgId");
        c.setId = JsonGetInt(e, "setId");
        c.address = JsonGetCString(e, "address");
        c.orgName = JsonGetCString(e, "orgName");
        c.createTime = JsonGetCString(e, "createTime");
        c.accountNo = JsonGetCString(e, "accountNo");
        c.mobile = JsonGetCString(e, "mobile");
        c.dutyNo = JsonGetCString(e, "dutyNo");
        c.openingBank = JsonGetCString(e, "openingBank");
        companies.append(c);
    }
    return companies;
}

int CSettingsRequests::SaveOrgSetups(QString& message, CompanyInfo& company, int uid)
{
    ApiAnswer answer;
    const QString body = CloudForm()
                             .Add("orgName", company.orgName)
                             .Add("dutyNo", company.dutyNo)
                             .Add("address", company.address)
                             .Add("mobile", company.mobile)
                             .Add("openingBank", company.openingBank)
                             .Add("accountNo", company.accountNo)
                             .Add("email", company.email)
                             .Add("setId", company.setId)
                             .Add("uid", uid)
                             .Body();
    if (!SendCloudForm("/setups/saveOrgSetups", body, answer))
        return -1;
    // On success only orgId is taken from the answer and message is left alone. On failure message
    // gets the answer's text and company is unchanged.
    if (answer.IsSuccess())
        company.orgId = JsonGetInt(answer.Data(), "orgId");
    else
        message = answer.Msg();
    return answer.code;
}

int CSettingsRequests::UpdOrgSetups(QString& message, int uid, const CompanyInfo& company)
{
    // The service keeps a company's e-mail out of this update: it always goes empty.
    const QString body = CloudForm()
                             .Add("orgId", company.orgId)
                             .Add("orgName", company.orgName)
                             .Add("dutyNo", company.dutyNo)
                             .Add("address", company.address)
                             .Add("mobile", company.mobile)
                             .Add("openingBank", company.openingBank)
                             .Add("accountNo", company.accountNo)
                             .AddRaw("email", QString())
                             .Add("uid", uid)
                             .Body();
    return PostWithMsgOnFailure("/setups/updOrgSetups", body, message);
}

int CSettingsRequests::DelOrgSetups(QString& message, int uid, int orgId, int setId)
{
    return PostWithMsgOnFailure("/setups/delOrgSetups",
                                CloudForm().Add("uid", uid).Add("orgId", orgId).Add("setId", setId).Body(),
                                message);
}

int CSettingsRequests::SelInvoiceSetups(int orgId)
{
    // The overload fills g_SystemSetting.invoiceSetups in place. PublishSystemSetting runs only
    // when it returns 0.
    const int code = SelInvoiceSetups(orgId, g_SystemSetting.invoiceSetups);
    if (code == 0)
        PublishSystemSetting();
    return code;
}

int CSettingsRequests::SelInvoiceSetups(int orgId, OrgInvoiceSetups& into)
{
    ApiAnswer answer;
    if (!SendCloudForm("/setups/selInvoiceSetups", CloudForm().Add("orgId", orgId).Body(), answer))
        return -1;
    // A failing answer returns its code before any field of into is written.
    if (!answer.IsSuccess())
        return answer.code;
    FillInvoiceSetups(answer.Data(), into);
    // Success returns 0 rather than answer.code.
    return 0;
}

int CSettingsRequests::UpdVerInvoiceSetups(int crossOrgInput, int openOrgBlacklist, int setId, int uid,
                                           int disHead, int openGoodsBlacklist, int redChapterDetection,
                                           int repeatEntry, int openCheckLaw, const QString& checkCrossYear,
                                           int falsePrint, QString& message)
{
    ApiAnswer answer;
    const QString body = CloudForm()
                             .Add("setId", setId)
                             .Add("uid", uid)
                             .Add("disHead", disHead)
                             .Add("crossOrgInput", crossOrgInput)
                             .Add("openOrgBlacklist", openOrgBlacklist)
                             .Add("openGoodsBlacklist", openGoodsBlacklist)
                             .Add("redChapterDetection", redChapterDetection)
                             .Add("repeatEntry", repeatEntry)
                             .Add("openCheckLaw", openCheckLaw)
                             .Add("checkCrossYear", checkCrossYear)
                             .Add("falsePrint", falsePrint)
                             .Body();
    if (!SendCloudForm("/setups/updVerInvoiceSetups", body, answer))
        return -1;
    // The message gets the same character mapping as checkCrossYear in FillInvoiceSetups: '+'
    // becomes '*' and '/' becomes '-'.
    message = answer.Msg().replace(u'+', u'*').replace(u'/', u'-');
    return answer.code;
}

int CSettingsRequests::UpdInputInvoiceSetups(int openVererrorAgain, int payeeSwitch, int setId, int uid,
                                             int openVersuccessClear, int subsidyTicket, int returnVoucher,
                                             QString& message)
{
    const QString body = CloudForm()
                             .Add("setId", setId)
                             .Add("uid", uid)
                             .Add("openVersuccessClear", openVersuccessClear)
                             .Add("openVererrorAgain", openVererrorAgain)
                             .Add("payeeSwitch", payeeSwitch)
                             .Add("subsidyTicket", subsidyTicket)
                             .Add("returnVoucher", returnVoucher)
                             .Body();
    return PostWithMsgOnFailure("/setups/updInputInvoiceSetups", body, message);
}

int CSettingsRequests::UpdOrgBlacklist(int uid, int setId, const QStringList& names)
{
    // The names are joined with ',' into one field, so A and B go as "A,B", which
    // FillInvoiceSetups splits back on reading.
    return PostForCode(
        "/setups/updorgBlacklist",
        CloudForm().Add("setId", setId).Add("uid", uid).Add("orgBlacklist", names.join(u',')).Body());
}

int CSettingsRequests::UpdGoodsBlacklist(int uid, int setId, const QStringList& names)
{
    return PostForCode(
        "/setups/updgoodsBlacklist",
        CloudForm().Add("setId", setId).Add("uid", uid).Add("goodsBlacklist", names.join(u',')).Body());
}

int CSettingsRequests::UpdFeeTypelist(int setId, int uid, const QString& feeTypeJson)
{
    // feeTypeJson goes as given. ParseFeeTypes later reads it back and yields fee types only from
    // a JSON array of entries with "key" and "value".
    return PostForCode(
        "/setups/updfeeTypelist",
        CloudForm().Add("setId", setId).Add("uid", uid).Add("feeTypelist", feeTypeJson).Body());
}

int CSettingsRequests::UpdateFeeType(int uid, const QString& oldName, const QString& newName)
{
    return PostForCode("/setups/updateFeeType",
                       CloudForm().Add("uid", uid).Add("oldName", oldName).Add("newName", newName).Body());
}

int CSettingsRequests::DownloadExcelTemplate(const QString& target)
{
    // Delegates the request, the transfer and the file replacement to DownloadCloudFile, with a
    // fixed form body.
    return DownloadCloudFile("/download/excelTemplate", "My     Sesssion",
                             CloudForm().Add("major", QStringLiteral("velquist")).Body(), false, target);
}
