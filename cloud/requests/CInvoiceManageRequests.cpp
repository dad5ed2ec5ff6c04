/*
 * Manages the organisation's invoice archive: time nodes, paged invoice queries, re-verification
 * and the form an invoice belongs to. It also covers attachment images and the SMS-guarded
 * deletions and mobile change. Requests are CloudForm bodies sent through SendCloudForm,
 * SendWithMsg or PostWithMsg, and an answer that fails to parse gives -1. ReadArchiveInvoice turns
 * one archive element into an InvoiceRecord. SelAnnex and PostForDataText hold what the purchase
 * and reimbursement variants and the mobile requests share.
 */
#include "cloud/requests/CInvoiceManageRequests.h"

#include "cloud/FormInvoiceReader.h"
#include "cloud/FormRequest.h"
#include "cloud/InvoiceAnswerReader.h"
#include "cloud/MsgRequest.h"
#include "core/JsonAccess.h"
#include "core/JsonMember.h"
#include "core/TextUtils.h"

namespace {

// Reads the integer "value" and the named text member of one nested object. For example,
// "invoiceType": {"value": 1, "description": "..."} gives 1 and its description.
void ReadCode(const Json::Value& element, const char* key, const char* textKey, int& code, QString& text)
{
    code = JsonGetInt2(element, key, "value");
    text = JsonGetCString2(element, key, textKey);
}

InvoiceRecord ReadArchiveInvoice(const Json::Value& element)
{
    InvoiceRecord record;
    record.id = JsonGetInt(element, "invId");
    record.vid = JsonGetInt(element, "vid");
    record.depId = JsonGetInt(element, "depId");
    // Each key is read into the field beside it, so adding a text member means adding one pair
    // here.
    const std::pair<const char*, QString*> texts[] = {{"invoiceCode", &record.invoiceCode},
                                                      {"invoiceNumber", &record.invoiceNumber},
                                                      {"checkCode", &record.checkCode},
                                                      {"billingDate", &record.billingDate},
                                                      {"totalAmount", &record.totalAmount},
                                                      {"amountTax", &record.amountTax},
                                                      {"imgPath", &record.imgPath},
                                                      {"voucherPath", &record.voucherPath},
                                                      {"inputer", &record.inputer},
                                                      {"operator", &record.operator_},
                                                      {"userName", &record.userName},
                                                      {"origFileName", &record.origFileName},
                                                      {"annexid", &record.annexid},
                                                      {"costType", &record.costType},
                                                      {"cause", &record.cause},
                                                      {"trueAmount", &record.trueAmount}};
    for (const auto& [key, field] : texts)
        *field = JsonGetCString(element, key);
    const QString createTime = JsonGetCString(element, "createTime");
    // The last two characters are cut off: a 10-character text keeps its first 8, and a text
    // shorter than 2 becomes empty.
    record.createTime = createTime.size() < 2 ? QString() : createTime.left(createTime.size() - 2);
    record.angle = JsonGetInt(element, "angle");
    ReadCode(element, "invoiceType", "description", record.invoiceType, record.invoiceTypeDesc);
    ReadCode(element, "collectionType", "description", record.collectionType, record.collectionTypeDesc);
    ReadCode(element, "inputType", "description", record.inputType, record.inputTypeDesc);
    // This state keeps its text under "desc", not "description".
    ReadCode(element, "veragainState", "desc", record.veragainState, record.veragainStateDesc);
    // examineState reads its number from "val", unlike the codes read above.
    record.examineState = JsonGetInt2(element, "examineState", "val");
    ReadAnnexType(element, record);
    // The link check results are appended under the ListEight check set.
    AppendCheckResults(JsonGetCString(element, "linkInfo"), CheckSet::ListEight, record.linkInfo);
    ReadRecognisedFields(element, record);
    return record;
}

// EmptyEntry keeps an empty entry for an attachment without "imgPath", so imgPaths and fileNames
// stay index-aligned. NoEntry skips it, so the two lists can differ in length.
enum class MissingImage { EmptyEntry, NoEntry };

int SelAnnex(const char* path, MissingImage missingImage, const QString& annexid, QStringList& imgPaths,
             QStringList& fileNames, QString& msg)
{
    ApiAnswer answer;
    if (!SendWithMsg(path, CloudForm().Add("annexid", annexid).Body(), msg, answer))
        return -1;
    // The lists are cleared only once the answer has parsed; a non-JSON answer leaves them as they
    // were.
    imgPaths.clear();
    fileNames.clear();
    const Json::Value& data = answer.Data();
    // A failure, or a data value that is neither array nor null, returns with both lists empty.
    // Null data loops zero times.
    if (answer.code != 0 || !(data.isArray() || data.isNull()))
        return answer.code;
    for (const Json::Value& element : data) {
        if (JsonHasMember(element, "imgPath") || missingImage == MissingImage::EmptyEntry)
            imgPaths.append(JsonGetCString(element, "imgPath"));
        fileNames.append(JsonGetCString(element, "origFileName"));
    }
    return answer.code;
}

// A request that hands back msg and, on success, one text of "data".
int PostForDataText(const char* path, const QString& body, const char* key, QString& text, QString& msg)
{
    ApiAnswer answer;
    if (!SendWithMsg(path, body, msg, answer))
        return -1;
    if (answer.code == 0)
        text = JsonGetCString(answer.Data(), key);
    return answer.code;
}

} // namespace

int CInvoiceManageRequests::GetSysTimeNode(int orgId, QList<TimeNodeInfo>& nodes)
{
    ApiAnswer answer;
    if (!SendCloudForm("/invoices/getSysTimeNode", CloudForm().Add("orgId", orgId).Body(), answer))
        return -1;
    // nodes is appended to and never cleared here.
    if (answer.code != 0 || !answer.Data().isArray())
        return answer.code;
    for (const Json::Value& element : answer.Data()) {
        const QString days = JsonGetCString(element, "timeLinked");
        Json::Value probe;
        // Elements whose timeLinked text does not parse as JSON are skipped; for the others that
        // text is split on "#" into days.
        if (!JsonParseString(days.toStdString(), probe))
            continue;
        TimeNodeInfo node;
        node.orgId = JsonGetInt(element, "orgId");
        node.id = JsonGetInt(element, "id");
        node.yeared = JsonGetInt(element, "yeared");
        node.monthed = JsonGetInt(element, "monthed");
        node.days = SplitString(QStringLiteral("#"), days);
        nodes.append(node);
    }
    return answer.code;
}

int CInvoiceManageRequests::GetInvoices(int orgId, const InvoiceArchiveQuery& q,
                                        QList<InvoiceRecord>& records, int& total, int& totalPage, int& page,
                                        QString* msg)
{
    const QString body = CloudForm()
                             .Add("orgId", orgId)
                             .Add("year", q.year)
                             .Add("month", q.month)
                             .Add("day", q.day)
                             .Add("name", q.name)
                             .Add("billingDate", q.billingDate)
                             .Add("invoiceType", q.invoiceType)
                             .Add("inputType", q.inputType)
                             .Add("collectionType", q.collectionType)
                             .Add("invoiceCode", q.invoiceCode)
                             .Add("invoiceNumber", q.invoiceNumber)
                             .Add("amountTax", q.amountTax)
                             .Add("endamountTax", q.endamountTax)
                             .Add("salesName", q.salesName)
                             .Add("purchaserName", q.purchaserName)
                             .Add("commodityName", q.commodityName)
                             .Add("page", q.page)
                             .Add("length", q.length)
                             .Add("veragainState", q.veragainState)
                             .Body();
    ApiAnswer answer;
    // On a non-JSON answer msg gets whatever message the answer object holds.
    if (!SendCloudForm("/invoices/getInvoices", body, answer)) {
        if (msg)
            *msg = answer.Msg();
        return -1;
    }
    // The no-invoices code counts as an empty result: records cleared, totals 0, page 1, and msg
    // untouched.
    if (answer.code == kNoInvoices) {
        records.clear();
        total = totalPage = 0;
        page = 1;
        return answer.code;
    }
    if (answer.code != 0) {
        if (msg)
            *msg = answer.Msg();
        return answer.code;
    }
    const Json::Value& data = answer.Data();
    total = JsonGetInt(data, "total");
    totalPage = JsonGetInt(data, "totalPage");
    page = JsonGetInt(data, "page");
    // records is replaced only on success; other failures leave it and the counters unchanged.
    records.clear();
    const Json::Value& invoices = JsonMember(data, "invoices");
    if (invoices.isArray())
        for (const Json::Value& element : invoices)
            records.append(ReadArchiveInvoice(element));
    return answer.code;
}

int CInvoiceManageRequests::VerInvoicesMgt(int orgId, const QString& invIds, QString& msg)
{
    ApiAnswer answer;
    if (!SendCloudForm("/invoices/verInvoicesMgt",
                       CloudForm().Add("invIds", invIds).Add("orgId", orgId).Body(), answer))
        return -1;
    // msg changes only for a non-zero code.
    if (answer.code != 0)
        msg = answer.Msg();
    return answer.code;
}

int CInvoiceManageRequests::GetInvToReimbill(int vid, int& bid, QString& billName, QString& userName,
                                             QMap<QString, QString>& labels, QString& msg)
{
    ApiAnswer answer;
    if (!SendWithMsg("/invoices/getInvToReimbill", CloudForm().Add("vid", vid).Body(), msg, answer))
        return -1;
    // On failure, labels, bid and the names keep their previous values.
    if (answer.code != 0)
        return answer.code;
    labels.clear();
    const Json::Value& data = answer.Data();
    // bid changes only when the answer carries it.
    if (JsonHasMember(data, "bid"))
        bid = JsonGetInt(data, "bid");
    // Each member that is present goes into labels under its Chinese caption. billName and
    // userName are also copied to their own outputs.
    const std::pair<const char*, const char16_t*> members[] = {
        {"billName", u"报销单名称"}, {"billTime", u"报销日期"}, {"userName", u"报销人"},
        {"subName", u"录入人"},      {"operator", u"审核人"},   {"orgName", u"公司名称"},
        {"department", u"部门名称"}};
    for (const auto& [key, label] : members) {
        if (!JsonHasMember(data, key))
            continue;
        const QString text = JsonGetCString(data, key);
        labels.insert(QString::fromUtf16(label), text);
        if (qstrcmp(key, "billName") == 0)
            billName = text;
        else if (qstrcmp(key, "userName") == 0)
            userName = text;
    }
    return answer.code;
}

int CInvoiceManageRequests::SelAnnexPur(const QString& annexid, QStringList& imgPaths, QStringList& fileNames,
                                        QString& msg)
{
    // Purchase attachments keep empty entries for images without a path.
    return SelAnnex("/invoicepur/selAnnex", MissingImage::EmptyEntry, annexid, imgPaths, fileNames, msg);
}

int CInvoiceManageRequests::SelAnnexReimb(const QString& annexid, QStringList& imgPaths,
                                          QStringList& fileNames, QString& msg)
{
    // Reimbursement attachments skip images that have no path.
    return SelAnnex("/invoicereim/selAnnex", MissingImage::NoEntry, annexid, imgPaths, fileNames, msg);
}

int CInvoiceManageRequests::GetMobile(int orgId, QString& mobile, QString& msg)
{
    // mobile comes from data.mobile only on code 0, while msg is set once the answer parses.
    return PostForDataText("/invoices/getMobile", CloudForm().Add("orgId", orgId).Body(), "mobile", mobile,
                           msg);
}

int CInvoiceManageRequests::GetInvMobileCode(int uid, const QString& mobile, QString& session, QString& msg)
{
    // session comes from data.session only on code 0.
    return PostForDataText("/invoices/getMobileCode",
                           CloudForm().Add("uid", uid).Add("mobile", mobile).Body(), "session", session, msg);
}

int CInvoiceManageRequests::CheckMobileCode(const QString& session, const QString& mobileCode, QString& msg)
{
    return PostWithMsg("/invoices/checkMobileCode",
                       CloudForm().Add("session", session).Add("mobileCode", mobileCode).Body(), msg);
}

int CInvoiceManageRequests::DeleteInvoices(int uid, const QString& invIds, const QString& mobileCode,
                                           const QString& session, QString& msg)
{
    // The deletion sends the SMS code and session together with the invoice ids.
    return PostWithMsg("/invoices/deleteInvoices",
                       CloudForm()
                           .Add("uid", uid)
                           .Add("invIds", invIds)
                           .Add("mobileCode", mobileCode)
                           .Add("session", session)
                           .Body(),
                       msg);
}

int CInvoiceManageRequests::DelInvByTimenode(int uid, const QString& year, const QString& month,
                                             const QString& day, const QString& mobileCode,
                                             const QString& session, QString& msg)
{
    // Deletes by time node, sending year, month and day as given together with the SMS code and
    // session.
    return PostWithMsg("/invoices/delInvByTimenode",
                       CloudForm()
                           .Add("uid", uid)
                           .Add("year", year)
                           .Add("month", month)
                           .Add("day", day)
                           .Add("mobileCode", mobileCode)
                           .Add("session", session)
                           .Body(),
                       msg);
}

int CInvoiceManageRequests::UpdateMobile(int uid, const QString& oldMobile, const QString& mobile,
                                         const QString& code, const QString& sid, QString& msg)
{
    // The request goes to a "/users/" path and carries both numbers, the SMS code and sid.
    return PostWithMsg("/users/updateMobile",
                       CloudForm()
                           .Add("uid", uid)
                           .Add("oldMobile", oldMobile)
                           .Add("mobile", mobile)
                           .Add("code", code)
                           .Add("sid", sid)
                           .Body(),
                       msg);
}
