/*
 * Verifies an invoice from its typed elements instead of its image. BuildVerificationRequest picks
 * one of four cloud paths and builds its form body. AddInvoiceElementPur_Pro posts that body,
 * requires both a zero code and a success message, and passes the first invoice of the answer to
 * ReadVerifiedInvoice. ReadVerifiedInvoice copies the answer's members into the record, downloads
 * the voucher named by the service into a local file, and stamps the record with the server-clock
 * time. Entry and exit are written to the log, and the raw answer as well when cloud tracing is
 * on, with secrets redacted.
 */
#include "cloud/requests/CVerificationRequests.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/CloudSession.h"
#include "cloud/CloudUrl.h"
#include "cloud/InvoiceAnswerReader.h"
#include "cloud/VoucherFiles.h"
#include "cloud/requests/CloudForm.h"
#include "core/Folders.h"
#include "core/JsonAccess.h"
#include "core/LogRedaction.h"
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"

namespace {

constexpr int kFiscalType = 38;
constexpr int kAttachmentType = 101; // attachment rows carry no invoice fields
constexpr int kServerDate = 5;

// The fixed tail stands in the middle of these bodies; the fields after it follow "format=json".
QString WithTailThen(const CloudForm& head, const CloudForm& after)
{
    // For example, head "uid=7&invoiceCode=A" and after "createVoucher=1&invoiceType=B" give
    // "uid=7&invoiceCode=A&mome=''&format=json&createVoucher=1&invoiceType=B".
    return head.Fields() + u'&' + CloudForm::Tail() + u'&' + after.Fields();
}

void ReadVerifiedInvoice(const Json::Value& e, int collectionType, const InvoiceElementInfo& elements,
                         InvoiceRecord& record)
{
    // The generic answer members are read first, so the specific reads below override them.
    ReadInvoiceAnswerMembers(e, record);
    record.angle = JsonGetInt(e, "angle");
    // A name not in the service's form is not kept: it could name a file here.
    const QString serviceVoucher = KeptServiceVoucher(record.voucherPath, elements.imgPath);
    // The record holds the service's name before the download, so a failed download leaves that
    // name in voucherPath; a successful one replaces it with the local file name.
    record.voucherPath = serviceVoucher;
    if (!serviceVoucher.isEmpty()) {
        const QString target = LocalVoucherName(collectionType, elements.imgPath);
        if (CHttpsCommon::DownloadVoucher(target, serviceVoucher, true) == 0)
            record.voucherPath = target;
    }
    record.createTime = FormatServerTime(kServerDate);
    record.depId = JsonGetInt(e, "depId");
    record.commodityName = JsonGetCString(e, "commodityName");
    AppendCheckResults(JsonGetCString(e, "linkInfo"), CheckSet::All, record.linkInfo);
    const QString detail = JsonGetCString(e, "invoiceInfo");
    // The same invoiceInfo text feeds two readers: the first fills the record's fields, and the
    // second keeps the answer's members in those fields.
    FillFieldsFromInvoiceInfo(detail, kAttachmentType, record);
    KeepAnswerMembersInFields(detail, record);
}

} // namespace

// The same el.amount travels as "amountTax" in the general and fiscal variants and as
// "totalAmount" in the ordinary one. The fiscal variant sends no uid, collectionType or
// createVoucher, and it ends with the tail through Body().
CVerificationRequests::VariantRequest
CVerificationRequests::BuildVerificationRequest(int collectionType, int isBlockchain, int uid, int isGeneral,
                                                int fiscalType, const InvoiceElementInfo& el)
{
    const CloudForm voucherAndType =
        CloudForm().Add("createVoucher", QStringLiteral("1")).Add("invoiceType", el.invoiceType);
    if (isGeneral) {
        const CloudForm head = CloudForm()
                                   .Add("uid", uid)
                                   .Add("invoiceCode", el.invoiceCode)
                                   .Add("invoiceNumber", el.invoiceNumber)
                                   .Add("billingDate", el.billingDate)
                                   .Add("amountTax", el.amount)
                                   .Add("checkCode", el.checkCode)
                                   .Add("collectionType", collectionType);
        // This copy is needed because voucherAndType is const and Add appends in place; it puts
        // salesTaxNo and orderNo after the tail, in the general variant only.
        CloudForm after = voucherAndType;
        after.Add("salesTaxNo", el.salesTaxNo).Add("orderNo", el.orderNo);
        return {"/major/generalInvoicePur", WithTailThen(head, after)};
    }
    if (isBlockchain) {
        const CloudForm head = CloudForm()
                                   .Add("uid", uid)
                                   .Add("invoiceCode", el.invoiceCode)
                                   .Add("invoiceNumber", el.invoiceNumber)
                                   .Add("salesTaxNo", el.salesTaxNo)
                                   .Add("checkCode", el.checkCode)
                                   .Add("collectionType", collectionType);
        return {"/major/verBlockchainInvoicePur", WithTailThen(head, voucherAndType)};
    }
    if (fiscalType == kFiscalType) {
        // Only this variant sends "val", and its fields all come before the tail.
        return {"/major/fiscalInvoicePur", CloudForm()
                                               .Add("invoiceCode", el.invoiceCode)
                                               .Add("invoiceNumber", el.invoiceNumber)
                                               .Add("billingDate", el.billingDate)
                                               .Add("amountTax", el.amount)
                                               .Add("checkCode", el.checkCode)
                                               .Add("val", el.val)
                                               .Add("invoiceType", el.invoiceType)
                                               .Body()};
    }
    const CloudForm head = CloudForm()
                               .Add("uid", uid)
                               .Add("invoiceCode", el.invoiceCode)
                               .Add("invoiceNumber", el.invoiceNumber)
                               .Add("billingDate", el.billingDate)
                               .Add("totalAmount", el.amount)
                               .Add("checkCode", el.checkCode)
                               .Add("collectionType", collectionType);
    return {"/major/verInvoicePur", WithTailThen(head, voucherAndType)};
}

int CVerificationRequests::AddInvoiceElementPur_Pro(int collectionType, InvoiceRecord& record,
                                                    int isBlockchain, int uid, QString& message,
                                                    int isGeneral, int fiscalType,
                                                    InvoiceElementInfo elements)
{
    const QString logPath = GetLogFilePath();
    const QString leave = QStringLiteral("Leave AddInvoiceElementPur_Pro  \r\n");
    WriteLog(logPath, QStringLiteral("Enter AddInvoiceElementPur_Pro  \r\n"));

    const VariantRequest request =
        BuildVerificationRequest(collectionType, isBlockchain, uid, isGeneral, fiscalType, elements);
    // The path literal is Latin-1 text, turned into the full service URL by CloudUrl.
    const std::string text =
        CHttpsCommonBase::GetYantoroAPIData(CloudUrl(QString::fromLatin1(request.path)), request.body);
    if (IsCloudTraceOn())
        WriteLog(logPath, RedactSecrets(QStringLiteral("/major/invoicePur返回的json数据：") +
                                        QString::fromStdString(text)));
    // This exit writes no "Leave" line to the log.
    if (text.empty()) {
        message = QStringLiteral("审核失败!");
        return -1;
    }
    Json::Value root;
    // An answer that is not JSON returns -1 and leaves message unchanged.
    if (!JsonParseString(text, root)) {
        WriteLog(logPath, leave);
        return -1;
    }
    const int code = JsonGetInt(root, "code");
    const std::string msg = JsonGetStdString(root, "msg");
    // Both tests must pass: a nonzero code is returned as it is, together with the server's
    // message.
    if (code != 0 || !IsSuccessMsg(msg)) {
        message = QString::fromStdString(msg);
        WriteLog(logPath, leave);
        // Code 0 without "成功" (still processing, say) is no verified invoice either.
        return code != 0 ? code : -1;
    }
    const Json::Value data = JsonGetValue(root, "data");
    // An array answer contributes only its first element; an object answer is read directly.
    ReadVerifiedInvoice(data.isArray() ? data[0] : data, collectionType, elements, record);
    WriteLog(logPath, leave);
    return 0;
}
