/*
 * Serves the reimbursement-form paths that the router dispatches: creating, editing, submitting,
 * rolling back, deleting and listing a user's forms and their invoice rows. All forms live in the
 * shared reimbursement store and are read or changed only while its mutex is held. Changes reach a
 * form through OwnedForm, either by the form's "bid" or through FormOfInvoice for a row id, and
 * are refused with code 10003 and a reason when that check fails. A form moves from not submitted
 * to waiting on submit and back on rollback. A row's pending review result appears only after
 * GetReim has read the form enough times.
 */
#include "core/JsonAccess.h"
#include "standin/StandinRouter.h"
#include "standin/StandinState.h"
#include "standin/StandinWire.h"
#include "standin/paths/PathFamilies.h"
#include "standin/paths/PathSupport.h"
#include "standin/paths/StandinOrgSettings.h"
#include "standin/paths/StandinReimbStore.h"

#include <ctime>

namespace {

// Code carried by every refusal in these paths, whatever the reason text.
constexpr int kRefused = 10003;

// The form's texts that its submission and partial updates write.
constexpr const char* kPaymentKeys[] = {"billInfo",    "totalAcount", "totalAcountCn", "subsidy",
                                        "openingBank", "accountNo",   "payee",         "otherInfo"};

StandinReply Refused(const std::string& msg)
{
    return StandinReply::Failure(kRefused, msg);
}

// True limits OwnedForm to forms whose state still allows editing; false accepts a form in any
// state, so the caller must check the state itself, as RollbackReimb does.
FormStates Editability(bool mustBeEditable)
{
    return mustBeEditable ? FormStates::Editable : FormStates::Any;
}

// Runs a change on the request's form ("bid") under the store's lock when the caller owns it
// and, where asked, its state still allows editing; otherwise refuses with the reason.
template <typename Change>
StandinReply ChangeOwnedForm(const StandinRequest& request, StandinState& state, bool mustBeEditable,
                             Change change)
{
    // The lock is held until the change returns, so the lambda reads and writes the form and store
    // under it and must not take the store's mutex again.
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    std::string refusal;
    StandinForm* form =
        OwnedForm(store, *request.user, request.IntField("bid"), Editability(mustBeEditable), refusal);
    if (!form)
        return Refused(refusal);
    // The store is passed along so a change can remove the form itself from the map.
    return change(store, *form);
}

// The owned, editable form that holds the invoice row.
StandinForm* FormOfInvoice(StandinReimbStore& store, const StandinRequest& request, int reimbId,
                           std::string& refusal)
{
    // The first form that holds the row decides. If the caller does not own it or it cannot be
    // edited, the refusal from OwnedForm is returned and no other form is searched.
    for (auto& [bid, form] : store.forms)
        if (form.FindInvoice(reimbId))
            return OwnedForm(store, *request.user, bid, FormStates::Editable, refusal);
    // No form holds a row with this id.
    refusal = "发票不存在";
    return nullptr;
}

std::string Now()
{
    const std::time_t now = std::time(nullptr);
    char text[32];
    // The format always yields 19 characters in local time, which fit the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    return text;
}

// Kind 1 gets the first description and every other value gets the second; both the value and its
// text sit under "reimbursementType".
void SetKind(Json::Value& head, int kind)
{
    head["reimbursementType"]["value"] = kind;
    head["reimbursementType"]["description"] = kind == 1 ? "差旅费报销单" : "费用报销单";
}

// Lists the undeleted users of the caller's organisation; a "depId" of 0, or none given, keeps
// every department.
StandinReply GetUsers(const StandinRequest& request, StandinState& state)
{
    const int depId = request.IntField("depId");
    Json::Value list(Json::arrayValue);
    for (const StandinUser& user : state.Users()) {
        if (user.organisation != request.user->organisation || user.deleted ||
            (depId != 0 && user.depId != depId))
            continue;
        Json::Value item;
        item["uid"] = user.uid;
        item["name"] = user.name;
        item["orgId"] = user.orgId;
        item["depId"] = user.depId;
        list.append(item);
    }
    return StandinReply::Success(list);
}

// The claimant and company checks run before the store lock is taken; the kind must be 1 or 2 and
// the name non-empty.
StandinReply CreateBill(const StandinRequest& request, StandinState& state)
{
    const auto claimant = LiveUserOfCaller(state, request, request.IntField("uid"));
    if (!claimant)
        return Refused("报销人不存在");
    if (!IsCompanyOfCaller(state, request, request.IntField("orgId")))
        return Refused("公司不存在");
    const int kind = request.IntField("reimbursementType");
    if (request.Field("billName").empty() || (kind != 1 && kind != 2))
        return Refused("报销单信息不完整");
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    StandinForm form;
    form.creatorUid = request.user->uid;
    form.organisation = request.user->organisation;
    form.year = request.Field("year");
    form.month = request.Field("month");
    Json::Value& head = form.head;
    // Ids come from the store's counter, so with nextBid at 7 the form gets bid 7 and vid 100007,
    // and the counter moves to 8.
    head["bid"] = store.nextBid++;
    head["vid"] = head["bid"].asInt() + 100000;
    head["billName"] = request.Field("billName");
    SetKind(head, kind);
    head["subId"] = request.IntField("subId");
    head["subName"] = request.Field("subName");
    head["uid"] = claimant->uid;
    head["userName"] = request.Field("userName");
    head["orgId"] = request.IntField("orgId");
    head["department"] = request.Field("department");
    head["createTime"] = Now();
    head["billTime"] = form.Label();
    head["invSum"] = 0;
    head["operatorId"] = 0;
    head["operator"] = "";
    head["errorInfo"] = "";
    head["payeeSwitch"] = false;
    // Every payment text starts empty here, so later partial updates and reads find the keys
    // present.
    for (const char* key : kPaymentKeys) // a new form answers with every text, empty
        head[key] = "";
    form.SetState(kFormNotSubmitted);
    Json::Value data;
    data["bid"] = form.Bid();
    // The local form is copied into the map only after every head field is set, all under the same
    // lock.
    store.forms[form.Bid()] = form;
    return StandinReply::Success(data);
}

// Reassigns the form's claimant, name, kind and period, and can drop listed invoice rows; only an
// owned form that still allows editing changes.
StandinReply JumpBill(const StandinRequest& request, StandinState& state)
{
    // The new claimant, like the first, is a live user of the form's (the caller's) organisation.
    const auto claimant = LiveUserOfCaller(state, request, request.IntField("uid"));
    if (!claimant)
        return Refused("报销人不存在");
    return ChangeOwnedForm(request, state, true, [&](StandinReimbStore&, StandinForm& form) {
        form.head["uid"] = claimant->uid;
        form.head["userName"] = request.Field("userName");
        form.head["department"] = request.Field("department");
        form.head["billName"] = request.Field("billName");
        SetKind(form.head, request.IntField("reimbursementType"));
        form.year = request.Field("year");
        form.month = request.Field("month");
        // Only with delflag 1 are the rows in "invIds" removed; "invSum" is then counted again
        // from the rows left.
        if (request.IntField("delflag") == 1)
            for (const int id : ParseIds(request.Field("invIds")))
                std::erase_if(form.invoices,
                              [id](const Json::Value& row) { return row["reimbId"].asInt() == id; });
        form.head["invSum"] = static_cast<int>(form.invoices.size());
        return StandinReply::Success();
    });
}

// Each id is checked and removed in turn under one lock. When a later id is refused, the rows
// already removed for earlier ids stay removed.
StandinReply DeleteReim(const StandinRequest& request, StandinState& state)
{
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    for (const int id : ParseIds(request.Field("invIds"))) {
        std::string refusal;
        StandinForm* form = FormOfInvoice(store, request, id, refusal);
        if (!form)
            return Refused(refusal);
        std::erase_if(form->invoices, [id](const Json::Value& row) { return row["reimbId"].asInt() == id; });
        form->head["invSum"] = static_cast<int>(form->invoices.size());
    }
    return StandinReply::Success();
}

// Groups the caller's forms by their label. A label with only non-rejected forms gets 1. A
// rejected form sets it to kFormRejected, and a later form in bid order keeps the larger of that
// value and 1.
StandinReply GetTimeNode(const StandinRequest& request, StandinState& state)
{
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    std::map<std::string, int> nodes;
    for (const auto& [bid, form] : store.forms)
        if (form.IsOwner(*request.user)) {
            int& node = nodes[form.Label()];
            node = form.State() == kFormRejected ? kFormRejected : std::max(node, 1);
        }
    return StandinReply::Success(TimeNodeData(nodes));
}

// Only an editable form of the caller's is removed; the form reference is not used after the
// erase.
StandinReply DeleteBill(const StandinRequest& request, StandinState& state)
{
    return ChangeOwnedForm(request, state, true, [&](StandinReimbStore& store, StandinForm& form) {
        store.forms.erase(form.Bid());
        return StandinReply::Success();
    });
}

// Rewrites the cost fields of one invoice row. The request's "costtype" is stored under
// "costType".
StandinReply UpdateReimb(const StandinRequest& request, StandinState& state)
{
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    const int id = request.IntField("reimbId");
    std::string refusal;
    StandinForm* form = FormOfInvoice(store, request, id, refusal);
    if (!form)
        return Refused(refusal);
    // FormOfInvoice returns only a form in which FindInvoice found this id, so the row exists.
    Json::Value& row = *form->FindInvoice(id);
    row["trueAmount"] = request.Field("trueAmount");
    row["cause"] = request.Field("cause");
    row["costType"] = request.Field("costtype");
    return StandinReply::Success();
}

// Opens the form in any state and then lets only a waiting or rejected form return to not
// submitted.
StandinReply RollbackReimb(const StandinRequest& request, StandinState& state)
{
    return ChangeOwnedForm(request, state, false, [&](StandinReimbStore&, StandinForm& form) {
        // A rejected form comes back too, or it could never be edited again.
        if (form.State() != kFormWaiting && form.State() != kFormRejected)
            return Refused("只能撤回待审批或已驳回的报销单");
        for (Json::Value& row : form.invoices) {
            const int rowState = row["reimbursementState"]["val"].asInt();
            // Rows already approved keep their state; only waiting or rejected rows go back to not
            // submitted.
            if (rowState == kFormWaiting || rowState == kFormRejected) {
                row["reimbursementState"]["val"] = kFormNotSubmitted;
                row["reimbursementState"]["description"] = "未提交";
            }
        }
        form.SetState(kFormNotSubmitted);
        return StandinReply::Success();
    });
}

StandinReply GetFeeType(const StandinRequest& request, StandinState& state)
{
    // Reads the organisation's settings under their own lock; the reimbursement store is not
    // touched.
    StandinOrgSettings& settings = OrgSettings(state, request.user->organisation);
    std::lock_guard lock(settings.mutex);
    Json::Value list(Json::arrayValue);
    Json::Value types;
    // The fee-type list is stored as JSON text. Text that does not parse, or that is not an array,
    // yields an empty list rather than a refusal.
    if (JsonParseString(settings.invoiceSetups["feeTypelist"].asString(), types) && types.isArray())
        for (const Json::Value& type : types)
            list.append(type["key"].asString());
    return StandinReply::Success(list);
}

// Links an annex row to an invoice row of the same owned, editable form; a row cannot be its own
// annex.
StandinReply UpdAnnex(const StandinRequest& request, StandinState& state)
{
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    const int invId = request.IntField("invId");
    const int annexId = request.IntField("annexid");
    std::string refusal;
    StandinForm* form = FormOfInvoice(store, request, invId, refusal);
    if (!form)
        return Refused(refusal);
    Json::Value* annex = form->FindInvoice(annexId);
    if (!annex || annexId == invId)
        return Refused("附件不存在");
    Json::Value& invoice = *form->FindInvoice(invId);
    const std::string links = invoice["annexid"].asString();
    // The invoice keeps a comma-separated list of its annex ids, so linking 12 and then 15 gives
    // "12" and then "12,15". The annex row keeps only the one invoice id.
    invoice["annexid"] = links.empty() ? std::to_string(annexId) : links + "," + std::to_string(annexId);
    (*annex)["annexid"] = std::to_string(invId);
    return StandinReply::Success();
}

Json::Value FormObject(const StandinForm& form)
{
    Json::Value head = form.head;
    // The count is taken from the rows themselves, so a stale stored "invSum" is never answered.
    head["invSum"] = static_cast<int>(form.invoices.size());
    return head;
}

StandinReply GetMyBill(const StandinRequest& request, StandinState& state)
{
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    Json::Value list(Json::arrayValue);
    // Year and month are matched as exact texts against the request.
    for (const auto& [bid, form] : store.forms)
        if (form.IsOwner(*request.user) && form.year == request.Field("year") &&
            form.month == request.Field("month"))
            list.append(FormObject(form));
    return StandinReply::Success(list);
}

StandinReply GetMyBillByBillName(const StandinRequest& request, StandinState& state)
{
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    const std::string search = request.Field("billName");
    Json::Value groups(Json::objectValue);
    // A substring match, so an empty search matches every owned form. Results are grouped under
    // each full bill name, and for a search "trip" the forms "trip A" and "May trip" fall into two
    // groups.
    for (const auto& [bid, form] : store.forms)
        if (form.IsOwner(*request.user) && form.head["billName"].asString().find(search) != std::string::npos)
            groups[form.head["billName"].asString()].append(FormObject(form));
    return StandinReply::Success(groups);
}

// Stores the payment texts that the request carries; with onlyGiven, empty values change nothing.
void StorePaymentTexts(const StandinRequest& request, Json::Value& head, bool onlyGiven)
{
    for (const char* key : kPaymentKeys) {
        const std::string value = request.Field(key);
        // Without onlyGiven every key is written, so a text absent from the request is cleared to
        // empty.
        if (!onlyGiven || !value.empty())
            head[key] = value;
    }
}

// Submits an owned, editable form for review; a travel form (kind 1) must carry a "billInfo" that
// parses to a JSON object.
StandinReply SubmitBill(const StandinRequest& request, StandinState& state)
{
    return ChangeOwnedForm(request, state, true, [&](StandinReimbStore&, StandinForm& form) {
        if (form.head["reimbursementType"]["value"].asInt() == 1) {
            Json::Value details;
            if (!JsonParseString(request.Field("billInfo"), details) || !details.isObject())
                return Refused("报销明细格式错误");
        }
        StorePaymentTexts(request, form.head, false);
        // Each submission opens a review: the first is number 1, and the last review's reasons
        // become the history.
        form.head["examineCount"] = form.head["examineCount"].asInt() + 1;
        for (Json::Value& row : form.invoices) {
            // Last round's rejection reasons move to "rejectInfoOld" and the current reasons start
            // empty.
            row["rejectInfoOld"] = row["rejectInfo"].asString();
            row["rejectInfo"] = "";
            // Approved rows stay approved; every other row waits for review again.
            if (row["reimbursementState"]["val"].asInt() != kFormApproved) {
                row["reimbursementState"]["val"] = kFormWaiting;
                row["reimbursementState"]["description"] = "待审批";
            }
        }
        form.SetState(kFormWaiting);
        return StandinReply::Success();
    });
}

// A subsidy edit sends a billInfo with the subsidy alone: it changes that member of the stored
// travel details and keeps the legs, fee lines and totals. Any other billInfo replaces them.
std::string MergedBillInfo(const std::string& stored, const std::string& sent)
{
    Json::Value change;
    Json::Value details;
    // The sent text must parse to an object whose only member is "subsidy". With stored
    // {"legs":[…],"subsidy":100} and sent {"subsidy":80}, the result is the stored object with
    // subsidy 80. Sent {"subsidy":80,"x":1}, or stored text that does not parse, returns the sent
    // text unchanged.
    if (!JsonParseString(sent, change) || !change.isObject() ||
        change.getMemberNames() != std::vector<std::string>{"subsidy"} || !JsonParseString(stored, details) ||
        !details.isObject())
        return sent;
    details["subsidy"] = change["subsidy"];
    return CompactJson(details);
}

StandinReply UpdateSubsidy(const StandinRequest& request, StandinState& state)
{
    return ChangeOwnedForm(request, state, true, [&](StandinReimbStore&, StandinForm& form) {
        // Read before StorePaymentTexts, because "billInfo" is one of the payment keys and would
        // already be overwritten by the sent text.
        const std::string storedInfo = JsonGetStdString(form.head, "billInfo");
        StorePaymentTexts(request, form.head, true);
        if (!request.Field("billInfo").empty())
            form.head["billInfo"] = MergedBillInfo(storedInfo, request.Field("billInfo"));
        // A row's "allopatry" changes only when both it and "invId" are given. Refusing here
        // leaves the texts stored above in place.
        if (!request.Field("invId").empty() && !request.Field("allopatry").empty()) {
            Json::Value* row = form.FindInvoice(request.IntField("invId"));
            if (!row)
                return Refused("发票不存在");
            (*row)["allopatry"] = request.Field("allopatry");
        }
        return StandinReply::Success();
    });
}

// A row in review gets its result once the form was read as often as the store said.
void AdvanceReview(Json::Value& row)
{
    // Rows that are not under review carry no "pendingReads" and stay as they are.
    if (!row.isMember("pendingReads"))
        return;
    const int left = row["pendingReads"].asInt() - 1;
    row["pendingReads"] = left;
    // With 2 pending reads, the first read leaves 1 and the second reaches 0, which moves
    // "finalState" into "examineState" and removes both markers.
    if (left > 0)
        return;
    row["examineState"] = row["finalState"];
    row.removeMember("finalState");
    row.removeMember("pendingReads");
}

// The form's rows for the owner or an approver of its organisation.
StandinReply GetReim(const StandinRequest& request, StandinState& state)
{
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    // The form is looked up by bid directly rather than through OwnedForm, so approvers of its
    // organisation can read it even though they do not own it.
    const auto found = store.forms.find(request.IntField("bid"));
    if (found == store.forms.end())
        return Refused("报销单不存在");
    if (!found->second.IsOwner(*request.user) && !IsApprover(request, found->second.organisation))
        return Refused("无权查看该报销单");
    Json::Value list(Json::arrayValue);
    for (Json::Value& row : found->second.invoices) {
        // The answered copy is stripped of the review markers and taken before AdvanceReview, so
        // the read that settles a row still shows the old state; the result appears on the next
        // read.
        Json::Value answered = row;
        answered.removeMember("pendingReads");
        answered.removeMember("finalState");
        list.append(answered);
        AdvanceReview(row);
    }
    return StandinReply::Success(list);
}

} // namespace

// Every reimbursement path here needs a session.
void RegisterReimbursePaths(StandinRouter& router)
{
    router.Add("/invoicereim/getUsers", StandinAccess::Session, GetUsers);
    router.Add("/invoicereim/createdBill", StandinAccess::Session, CreateBill);
    router.Add("/invoicereim/jumpBill", StandinAccess::Session, JumpBill);
    router.Add("/invoicereim/deleteReim", StandinAccess::Session, DeleteReim);
    router.Add("/invoicereim/getTimeNode", StandinAccess::Session, GetTimeNode);
    router.Add("/invoicereim/deleteBill", StandinAccess::Session, DeleteBill);
    router.Add("/invoicereim/updateReimb", StandinAccess::Session, UpdateReimb);
    router.Add("/invoicereim/rollbackReimb", StandinAccess::Session, RollbackReimb);
    router.Add("/invoicereim/getFeeType", StandinAccess::Session, GetFeeType);
    router.Add("/invoicereim/updAnnex", StandinAccess::Session, UpdAnnex);
    router.Add("/invoicereim/getMyBill", StandinAccess::Session, GetMyBill);
    router.Add("/invoicereim/getMyBillByBillName", StandinAccess::Session, GetMyBillByBillName);
    router.Add("/invoicereim/submitBill", StandinAccess::Session, SubmitBill);
    router.Add("/invoicereim/updateSubsidy", StandinAccess::Session, UpdateSubsidy);
    router.Add("/invoicereim/getReim", StandinAccess::Session, GetReim);
}
