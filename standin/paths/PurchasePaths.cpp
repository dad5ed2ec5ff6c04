/*
 * Serves the purchase-invoice paths: paged listing with filters, deletion, putting in, turning,
 * upload recognition, manual entry and verification. Most handlers hand the invoice store a Reach
 * callback built from CallerReaches, so the store only lists or changes rows the caller reaches.
 * Uploads reach the recognizer scrambled. The purchase upload also stores its file per answered
 * invoice and marks each one pending. Turning tries a form row first when asked, then the purchase
 * store, then the archive.
 */
#include "standin/StandinRouter.h"
#include "standin/StandinState.h"
#include "standin/paths/PathFamilies.h"
#include "standin/paths/PathSupport.h"
#include "standin/paths/StandinInvoiceStore.h"
#include "standin/paths/StandinRecognizer.h"
#include "standin/paths/StandinReimbStore.h"

#include <algorithm>

namespace {

constexpr int kNoFile = 1;
constexpr int kBadPage = 2;
constexpr int kUnknownInvoice = 3;
constexpr int kRefusedRow = 10004;
constexpr int kVerifyRefused = 1;

// A listing filter: empty takes every value.
bool Matches(const std::string& filter, int value)
{
    // Text that is not a number parses as 0, so such a filter matches only the value 0.
    return filter.empty() || std::atoi(filter.c_str()) == value;
}

// The caller's rights as the store applies them.
StandinInvoiceStore::Reach ReachOf(const StandinRequest& request)
{
    // The lambda holds the request by reference, so the Reach must not outlive the request.
    return [&request](const Json::Value& invoice) { return CallerReaches(request, invoice); };
}

StandinReply ListPurchaseInvoices(const StandinRequest& request, StandinState& state)
{
    const int page = request.IntField("page");
    const int length = request.IntField("length");
    // Zero or negative page or length is refused before anything divides by length.
    if (page < 1 || length < 1)
        return StandinReply::Failure(kBadPage, "分页参数错误");
    StandinInvoiceStore& store = state.Extension<StandinInvoiceStore>();
    // Counted once per listing, before the rows are read.
    store.CountListing(request.user->organisation);
    std::vector<Json::Value> all;
    for (const Json::Value& row : store.PurchaseInvoices(ReachOf(request)))
        if (Matches(request.Field("examineState"), row["examineState"]["val"].asInt()) &&
            Matches(request.Field("collectionType"), row["collectionType"]["value"].asInt()))
            all.push_back(row);
    Json::Value data(Json::objectValue);
    data["total"] = static_cast<int>(all.size());
    // Ceiling division: 23 matching rows with length 10 give 3 pages. Page 3 starts at row 20 and
    // holds rows 20 to 22, and a page past the last gives an empty list.
    data["totalPage"] = static_cast<int>((all.size() + length - 1) / length);
    data["purs"] = Json::Value(Json::arrayValue);
    const size_t from = static_cast<size_t>(page - 1) * length;
    for (size_t i = from; i < all.size() && i < from + length; ++i) {
        // Each row is copied, so removing the four members from the answer leaves the stored row
        // intact.
        Json::Value row = all[i];
        row.removeMember("invoiceInfo");
        row.removeMember("putIn");
        row.removeMember("settlesTo");
        row.removeMember("pendingListings");
        data["purs"].append(row);
    }
    return StandinReply::Success(data);
}

StandinReply DeleteInvoices(const StandinRequest& request, StandinState& state)
{
    // Any nonzero count answers success; only a count of zero is an unknown invoice.
    if (state.Extension<StandinInvoiceStore>().Remove(request.Field("invIds"), ReachOf(request)) == 0)
        return StandinReply::Failure(kUnknownInvoice, "发票不存在");
    return StandinReply::Success();
}

StandinReply PutInInvoices(const StandinRequest& request, StandinState& state)
{
    if (state.Extension<StandinInvoiceStore>().PutIn(request.Field("invIds"), ReachOf(request)) == 0)
        return StandinReply::Failure(kUnknownInvoice, "发票不存在");
    return StandinReply::Success();
}

// The reached archive row with that id takes the angle; false when there is none.
bool SetArchiveAngle(const StandinRequest& request, StandinState& state)
{
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    for (Json::Value& row : store.archive)
        if (row["invId"].asInt() == request.IntField("invId") && CallerReaches(request, row)) {
            row["angle"] = request.IntField("angle");
            return true;
        }
    return false;
}

StandinReply ChangeAngle(const StandinRequest& request, StandinState& state)
{
    // Input type 2: an invoice row of a reimbursement form.
    if (request.Field("inputType") == "2") {
        const RowAngleChange change =
            SetFormRowAngle(state, request, request.IntField("invId"), request.IntField("angle"));
        // Any outcome other than stored or refused falls through to the purchase store and then
        // the archive, as the other input types do.
        if (change == RowAngleChange::Stored)
            return StandinReply::Success();
        if (change == RowAngleChange::Refused)
            return StandinReply::Failure(kRefusedRow, "无权修改该发票");
    }
    // The archive is searched only when the purchase store found no reached invoice with that id.
    if (!state.Extension<StandinInvoiceStore>().SetAngle(request.IntField("invId"), request.IntField("angle"),
                                                         ReachOf(request)) &&
        !SetArchiveAngle(request, state))
        return StandinReply::Failure(kUnknownInvoice, "发票不存在");
    return StandinReply::Success();
}

// A purchase upload keeps its file (as sent, scrambled) under each invoice's imgPath, and its
// invoices wait under audit for a few listings.
void KeepPurchaseUpload(StandinState& state, const Json::Value& answers, const StandinPart& file)
{
    const std::string name = file.fileName;
    const size_t dot = name.rfind('.');
    // The extension keeps its dot and case: "scan.PNG" gives ".PNG", and a name without a dot
    // gives ".jpg".
    const std::string extension = dot == std::string::npos ? std::string(".jpg") : name.substr(dot);
    StandinInvoiceStore& store = state.Extension<StandinInvoiceStore>();
    // Each answered invoice gets its own file name and copy of the bytes, and MarkPending records
    // that path for it.
    for (const Json::Value& answer : answers) {
        const std::string path =
            StandinState::NewFileName("pur-" + std::to_string(answer["purId"].asInt()), extension);
        state.PutFile(path, file.content);
        store.MarkPending(answer["purId"].asInt(), path);
    }
}

// The input uploads send the image scrambled.
StandinReply InputImage(const StandinRequest& request, StandinState& state)
{
    const StandinPart* file = FilePart(request);
    if (!file || file->content.empty())
        return StandinReply::Failure(kNoFile, "未收到发票文件");
    StandinUpload upload;
    // The recognizer gets the scrambled bytes, while KeepPurchaseUpload stores the content as
    // received.
    upload.bytes = Scramble(state, file->content);
    upload.origFileName = PartText(request, "origFileName");
    upload.collectionType = std::atoi(PartText(request, "collectionType").c_str());
    const Json::Value answers = RecognizeUpload(state, *request.user, upload);
    // The answers are not returned; the client gets a plain success.
    if (request.path == "/invoicepur/inputInvoicePur")
        KeepPurchaseUpload(state, answers, *file);
    return StandinReply::Success();
}

StandinReply ManualInvoice(const StandinRequest& request, StandinState& state)
{
    // The manual elements take an id from the store's next id, so 17 gives "M17".
    const Json::Value elements = ManualRequestElements(
        request, "M" + std::to_string(state.Extension<StandinInvoiceStore>().NextId()));
    VerifyElements(state, *request.user, elements, request.IntField("collectionType"));
    return StandinReply::Success();
}

StandinReply VerifyInput(const StandinRequest& request, StandinState& state)
{
    VerifyElements(state, *request.user, VerifyRequestElements(request), request.IntField("collectionType"));
    return StandinReply::Success();
}

// A purchase invoice by its elements: a new one (invId 0) or the listed one verified again.
// Numbers ending in "99" stand for invoices whose elements the tax office does not confirm.
StandinReply VerifyPurchase(const StandinRequest& request, StandinState& state)
{
    const std::string number = request.Field("invoiceNumber");
    // Checked before invId, so new and listed invoices are refused alike. A one-character number
    // is too short to match.
    if (number.size() >= 2 && number.compare(number.size() - 2, 2, "99") == 0)
        return StandinReply::Failure(kVerifyRefused, "查验失败:发票信息不一致");
    const int invId = request.IntField("invId");
    if (invId == 0)
        return VerifyInput(request, state);
    const bool found =
        state.Extension<StandinInvoiceStore>().Update(invId, ReachOf(request), [&](Json::Value& row) {
            for (const char* key :
                 {"invoiceCode", "invoiceNumber", "billingDate", "checkCode", "totalAmount"})
                row[key] = request.Field(key);
            row["invoiceType"]["value"] = request.IntField("invoiceType");
            row["examineState"]["val"] = 2;
            row["examineState"]["description"] = "审核成功";
        });
    return found ? StandinReply::Success() : StandinReply::Failure(kUnknownInvoice, "发票不存在");
}

} // namespace

void RegisterPurchasePaths(StandinRouter& router)
{
    router.Add("/invoicepur/getPur", StandinAccess::Session, ListPurchaseInvoices);
    router.Add("/invoicepur/deletePur", StandinAccess::Session, DeleteInvoices);
    router.Add("/invoicepur/putIn", StandinAccess::Session, PutInInvoices);
    router.Add("/common/changeAngle", StandinAccess::Session, ChangeAngle);
    router.Add("/invoicepur/inputInvoicePur", StandinAccess::Session, InputImage);
    router.Add("/invoicepur/otherInvoicePur", StandinAccess::Session, ManualInvoice);
    router.Add("/invoicepur/verInvoicePur", StandinAccess::Session, VerifyPurchase);
}
