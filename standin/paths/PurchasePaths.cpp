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

// The caller's rights as the store applies them.
StandinInvoiceStore::Reach ReachOf(const StandinRequest& request)
{
    return [&request](const Json::Value& invoice) { return CallerReaches(request, invoice); };
}

StandinReply ListPurchaseInvoices(const StandinRequest& request, StandinState& state)
{
    const int page = request.IntField("page");
    const int length = request.IntField("length");
    if (page < 1 || length < 1)
        return StandinReply::Failure(kBadPage, "分页参数错误");
    const std::vector<Json::Value> all =
        state.Extension<StandinInvoiceStore>().PurchaseInvoices(ReachOf(request));
    Json::Value data(Json::objectValue);
    data["total"] = static_cast<int>(all.size());
    data["totalPage"] = static_cast<int>((all.size() + length - 1) / length);
    data["purs"] = Json::Value(Json::arrayValue);
    const size_t from = static_cast<size_t>(page - 1) * length;
    for (size_t i = from; i < all.size() && i < from + length; ++i) {
        Json::Value row = all[i];
        row.removeMember("invoiceInfo");
        row.removeMember("putIn");
        data["purs"].append(row);
    }
    return StandinReply::Success(data);
}

StandinReply DeleteInvoices(const StandinRequest& request, StandinState& state)
{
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
        if (change == RowAngleChange::Stored)
            return StandinReply::Success();
        if (change == RowAngleChange::Refused)
            return StandinReply::Failure(kRefusedRow, "无权修改该发票");
    }
    if (!state.Extension<StandinInvoiceStore>().SetAngle(request.IntField("invId"), request.IntField("angle"),
                                                         ReachOf(request)) &&
        !SetArchiveAngle(request, state))
        return StandinReply::Failure(kUnknownInvoice, "发票不存在");
    return StandinReply::Success();
}

// The input uploads send the image scrambled.
StandinReply InputImage(const StandinRequest& request, StandinState& state)
{
    const StandinPart* file = FilePart(request);
    if (!file || file->content.empty())
        return StandinReply::Failure(kNoFile, "未收到发票文件");
    StandinUpload upload;
    upload.bytes = Scramble(state, file->content);
    upload.origFileName = PartText(request, "origFileName");
    upload.collectionType = std::atoi(PartText(request, "collectionType").c_str());
    RecognizeUpload(state, *request.user, upload);
    return StandinReply::Success();
}

StandinReply ManualInvoice(const StandinRequest& request, StandinState& state)
{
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

} // namespace

void RegisterPurchasePaths(StandinRouter& router)
{
    router.Add("/invoicepur/getPur", StandinAccess::Session, ListPurchaseInvoices);
    router.Add("/invoicepur/deletePur", StandinAccess::Session, DeleteInvoices);
    router.Add("/invoicepur/putIn", StandinAccess::Session, PutInInvoices);
    router.Add("/common/changeAngle", StandinAccess::Session, ChangeAngle);
    router.Add("/invoicepur/inputInvoicePur", StandinAccess::Session, InputImage);
    router.Add("/invoicepur/otherInvoicePur", StandinAccess::Session, ManualInvoice);
    router.Add("/invoicepur/verInvoicePur", StandinAccess::Session, VerifyInput);
}
