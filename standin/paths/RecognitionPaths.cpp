#include "core/JsonAccess.h"
#include "standin/StandinRouter.h"
#include "standin/StandinState.h"
#include "standin/paths/PathFamilies.h"
#include "standin/paths/PathSupport.h"
#include "standin/paths/StandinRecognizer.h"

namespace {

constexpr int kNoFile = 1;
constexpr int kMissingElements = 1;
constexpr int kNoSuchInvoice = 1;

StandinReply RecognizeInvoices(const StandinRequest& request, StandinState& state)
{
    const StandinPart* file = FilePart(request);
    if (!file || file->content.empty())
        return StandinReply::Failure(kNoFile, "未收到发票文件");
    StandinUpload upload;
    upload.bytes = file->content;
    upload.localPath = PartText(request, "file");
    upload.origFileName = PartText(request, "origFileName");
    upload.collectionType = std::atoi(PartText(request, "collectionType").c_str());
    return StandinReply::Success(RecognizeUpload(state, *request.user, upload));
}

constexpr int kVatSpecial = 1;
constexpr int kVatOrdinary = 4;

// The type a verification answers: the one asked for, else the VAT kind the invoice code shows
// (an Excel row knows no type; the eighth digit of a ten-digit code is 1 or 5 on special invoices).
int AnsweredType(const StandinRequest& request)
{
    const int asked = request.IntField("invoiceType");
    if (asked > 0)
        return asked;
    const std::string code = request.Field("invoiceCode");
    return code.size() == 10 && (code[7] == '1' || code[7] == '5') ? kVatSpecial : kVatOrdinary;
}

// The elements of a verification request as an invoice description.
Json::Value ElementSpec(const StandinRequest& request, const char* amountKey)
{
    Json::Value elements(Json::objectValue);
    elements["invoiceType"] = AnsweredType(request);
    for (const char* key : {"invoiceCode", "invoiceNumber", "billingDate", "checkCode", "salesTaxNo"})
        elements[key] = request.Field(key);
    elements["amountTax"] = request.Field(amountKey);
    elements["totalAmount"] = request.Field(amountKey);
    elements["salesName"] = "";
    elements["purchaserName"] = "";
    elements["commodityName"] = "";
    Json::Value val(Json::objectValue);
    if (!JsonParseString(request.Field("val"), val) || !val.isObject())
        val = Json::Value(Json::objectValue);
    for (const char* key : {"invoiceCode", "invoiceNumber", "billingDate", "checkCode"})
        val[key] = elements[key];
    val["amountTax"] = elements["amountTax"];
    elements["val"] = val;
    return elements;
}

StandinHandler Verify(const char* amountKey)
{
    return [amountKey](const StandinRequest& request, StandinState& state) {
        if (request.Field("invoiceNumber").empty())
            return StandinReply::Failure(kMissingElements, "发票号码不能为空");
        if (state.IsVerificationRefused(request.Field("invoiceNumber")))
            return StandinReply::Failure(kNoSuchInvoice, "查无此票");
        return StandinReply::Success(VerifyElements(state, *request.user, ElementSpec(request, amountKey),
                                                    request.IntField("collectionType"), Verification::Again));
    };
}

} // namespace

void RegisterRecognitionPaths(StandinRouter& router)
{
    router.Add("/major/invoicePur", StandinAccess::Session, RecognizeInvoices);
    router.Add("/major/generalInvoicePur", StandinAccess::Session, Verify("amountTax"));
    router.Add("/major/verBlockchainInvoicePur", StandinAccess::Session, Verify("amountTax"));
    router.Add("/major/fiscalInvoicePur", StandinAccess::Session, Verify("amountTax"));
    router.Add("/major/verInvoicePur", StandinAccess::Session, Verify("totalAmount"));
}
