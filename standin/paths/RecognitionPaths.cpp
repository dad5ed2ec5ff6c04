#include "core/JsonAccess.h"
#include "standin/StandinRouter.h"
#include "standin/StandinState.h"
#include "standin/paths/PathFamilies.h"
#include "standin/paths/PathSupport.h"
#include "standin/paths/StandinRecognizer.h"

#include <set>
#include <string_view>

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

// The key of the amount a verification was sent: the ordinary one sends the amount with tax of
// the types that are verified by it under "totalAmount" too.
const char* AnsweredAmountKey(const StandinRequest& request, const char* sentKey)
{
    static const std::set<int> kAmountWithTax = {9, 15, 61, 62, 83, 92, 93};
    if (std::string_view(sentKey) == "totalAmount" && kAmountWithTax.count(request.IntField("invoiceType")))
        return "amountTax";
    return sentKey;
}

// The goods of an invoice's detail: its own "commodityName", else its first line's.
Json::Value GoodsOf(const Json::Value& val)
{
    if (val["commodityName"].isString())
        return val["commodityName"];
    const Json::Value& lines = val["invoiceLists"];
    if (lines.isArray() && !lines.empty() && lines[0]["commodityName"].isString())
        return lines[0]["commodityName"];
    return "";
}

// The elements of a verification request as an invoice description: a sample of the catalogue as
// its recognition gives it; any other invoice with every element as sent, the amount sent under its
// own key only (the other one is left out), and the seller, buyer and goods of the sent "val" when
// it holds them.
Json::Value ElementSpec(const StandinRequest& request, StandinState& state, const char* sentKey)
{
    const char* amountKey = AnsweredAmountKey(request, sentKey);
    const Json::Value known =
        CatalogueInvoice(state, request.Field("invoiceCode"), request.Field("invoiceNumber"));
    if (!known.isNull())
        return known;
    Json::Value elements(Json::objectValue);
    elements["invoiceType"] = AnsweredType(request);
    for (const char* key : {"invoiceCode", "invoiceNumber", "billingDate", "checkCode", "salesTaxNo"})
        elements[key] = request.Field(key);
    elements[amountKey] = request.Field(sentKey);
    Json::Value val(Json::objectValue);
    if (!JsonParseString(request.Field("val"), val) || !val.isObject())
        val = Json::Value(Json::objectValue);
    for (const char* key : {"salesName", "purchaserName"})
        elements[key] = val[key].isString() ? val[key] : Json::Value("");
    elements["commodityName"] = GoodsOf(val);
    for (const char* key : {"invoiceCode", "invoiceNumber", "billingDate", "checkCode"})
        val[key] = elements[key];
    if (!elements["salesTaxNo"].asString().empty())
        val["salesTaxNo"] = elements["salesTaxNo"];
    val[amountKey] = elements[amountKey];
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
        return StandinReply::Success(VerifyElements(state, *request.user,
                                                    ElementSpec(request, state, amountKey),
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
