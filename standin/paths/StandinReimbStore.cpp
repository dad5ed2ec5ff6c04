#include "standin/paths/StandinReimbStore.h"

#include "core/RolePolicy.h"
#include "standin/StandinPdf.h"
#include "standin/StandinState.h"
#include "standin/paths/PathSupport.h"

#include <sstream>

namespace {

// WithRecognisedValues gives rows of this invoice type no recognised "val".
constexpr int kAttachmentType = 101;

const char* FormStateName(int state)
{
    // A state outside the four form states gets an empty description.
    switch (state) {
    case kFormNotSubmitted:
        return "未提交";
    case kFormWaiting:
        return "待审批";
    case kFormRejected:
        return "已驳回";
    case kFormApproved:
        return "已通过";
    default:
        return "";
    }
}

// The picture a seeded row shows: a sample invoice of its kind, stored as uploads are.
void SeedPicture(StandinState& state, const Json::Value& row)
{
    const std::string name = row["imgPath"].asString();
    // A file that already exists is kept, so seeding over an existing state folder rewrites
    // nothing.
    if (name.empty() || state.GetFile(name))
        return;
    const int type = row["invoiceType"]["value"].asInt();
    // Types 20, 25 and 101 each pick their own sample; every other type shows the ordinary invoice
    // sample.
    const char* sample = type == 20    ? "samples/train-ticket.jpg"
                         : type == 25  ? "samples/taxi.jpg"
                         : type == 101 ? "samples/air-itinerary.jpg"
                                       : "samples/vat-ordinary.jpg";
    const std::string bytes = ReadSeedFile(state, sample);
    if (!bytes.empty())
        state.PutFile(name, Scramble(state, bytes));
}

// A one-page PDF with a coloured band, the file of a seeded PDF invoice.
std::string SeedPdf()
{
    return MinimalPdf({"0.8 0.2 0.2 rg 40 300 515 240 re f"});
}

// The served files of a seeded row (kept scrambled, as uploads are), made once per state folder:
// its picture or PDF, and its voucher (a sample picture).
void SeedFiles(StandinState& state, const Json::Value& invoice)
{
    const std::string image = invoice["imgPath"].asString();
    // Only a name longer than four characters that ends in ".pdf", matched case-sensitively, gets
    // the generated PDF.
    if (image.size() > 4 && image.compare(image.size() - 4, 4, ".pdf") == 0) {
        if (!state.GetFile(image))
            state.PutFile(image, Scramble(state, SeedPdf()));
    } else {
        SeedPicture(state, invoice);
    }
    const std::string voucher = invoice["voucherPath"].asString();
    if (!voucher.empty() && !state.GetFile(voucher)) {
        // The voucher is the same sample picture whatever the row's type.
        const std::string bytes = ReadSeedFile(state, "samples/vat-ordinary.jpg");
        if (!bytes.empty())
            state.PutFile(voucher, Scramble(state, bytes));
    }
}

// A seeded form row answers its recognised values as a recognised invoice does.
Json::Value WithRecognisedValues(Json::Value invoice)
{
    // A row that already carries "val" keeps it. Otherwise, only keys the row actually has are
    // copied, and state is stored as the number 1.
    if (invoice.isMember("val") || invoice["invoiceType"]["value"].asInt() == kAttachmentType)
        return invoice;
    Json::Value val(Json::objectValue);
    val["invoiceType"] = invoice["invoiceType"]["value"];
    for (const char* key : {"invoiceCode", "invoiceNumber", "billingDate", "checkCode", "totalAmount",
                            "amountTax", "salesName", "purchaserName"})
        if (invoice.isMember(key))
            val[key] = invoice[key];
    val["state"] = 1;
    invoice["val"] = val;
    return invoice;
}

void Seed(StandinState& state, StandinReimbStore& store)
{
    const Json::Value seed = LoadSeedJson(state, "reimbursements.json");
    for (const Json::Value& item : seed["forms"]) {
        StandinForm form;
        form.head = item["head"];
        form.creatorUid = item["creatorUid"].asInt();
        form.organisation = item["organisation"].asInt();
        form.year = item["year"].asString();
        form.month = item["month"].asString();
        for (const Json::Value& invoice : item["invoices"]) {
            form.invoices.push_back(WithRecognisedValues(invoice));
            SeedFiles(state, invoice);
            // New rows are numbered past the seeded ones: a row is found by its id alone.
            store.nextReimbId = std::max(store.nextReimbId, invoice["reimbId"].asInt() + 1);
        }
        // Forms are keyed by Bid(), so a later seeded form with the same bid replaces the earlier
        // one; nextBid stays past the highest bid.
        store.forms[form.Bid()] = form;
        store.nextBid = std::max(store.nextBid, form.Bid() + 1);
    }
    // Archive rows are kept exactly as seeded, without WithRecognisedValues, but their files are
    // still written.
    for (const Json::Value& invoice : seed["archive"]) {
        store.archive.push_back(invoice);
        SeedFiles(state, invoice);
    }
}

} // namespace

void StandinForm::SetState(int state)
{
    // The code and its text are set together, so a state set here always carries its matching
    // description.
    head["reimbursementState"]["val"] = state;
    head["reimbursementState"]["description"] = FormStateName(state);
}

bool StandinForm::IsOwner(const StandinUser& user) const
{
    // Either the recorded creator or the head's uid counts as the owner.
    return user.uid == creatorUid || user.uid == head["uid"].asInt();
}

Json::Value* StandinForm::FindInvoice(int reimbId)
{
    for (Json::Value& invoice : invoices)
        if (invoice["reimbId"].asInt() == reimbId)
            return &invoice;
    return nullptr;
}

Json::Value StandinReimbStore::NewInvoice(Json::Value members)
{
    // Each call takes the next id and advances nextReimbId; Seed has already moved it past every
    // seeded row, so new rows follow the seeded ones. The row starts as not submitted (1).
    members["reimbId"] = nextReimbId++;
    members["reimbursementState"]["val"] = 1;
    members["reimbursementState"]["description"] = "未提交";
    return members;
}

StandinReimbStore& ReimbStore(StandinState& state)
{
    StandinReimbStore& store = state.Extension<StandinReimbStore>();
    // The flag is set before Seed runs and under the lock, so only the first caller seeds. The
    // lock ends on return, so callers must lock the mutex again to use the store.
    std::lock_guard lock(store.mutex);
    if (!store.seeded) {
        store.seeded = true;
        Seed(state, store);
    }
    return store;
}

namespace {

bool Accepts(FormStates states, int state)
{
    // Editable accepts not-submitted and rejected forms, NotSubmitted accepts only not-submitted
    // ones, and Any accepts every state.
    switch (states) {
    case FormStates::Editable:
        return state == kFormNotSubmitted || state == kFormRejected;
    case FormStates::NotSubmitted:
        return state == kFormNotSubmitted;
    case FormStates::Any:
        break;
    }
    return true;
}

} // namespace

StandinForm* OwnedForm(StandinReimbStore& store, const StandinUser& user, int bid, FormStates states,
                       std::string& refusal)
{
    // Existence is checked first, then ownership, then state, so refusal names the first check
    // that fails. An approver who is not the owner is refused here.
    const auto found = store.forms.find(bid);
    if (found == store.forms.end()) {
        refusal = "报销单不存在";
        return nullptr;
    }
    if (!found->second.IsOwner(user)) {
        refusal = "无权操作他人的报销单";
        return nullptr;
    }
    if (!Accepts(states, found->second.State())) {
        refusal = "报销单当前状态不允许此操作";
        return nullptr;
    }
    return &found->second;
}

bool IsApprover(const StandinRequest& request, int organisation)
{
    // Returns false when there is no user or the user belongs to another organisation; otherwise
    // the user's role decides.
    if (!request.user || request.user->organisation != organisation)
        return false;
    return RolePolicy(request.user->userRole).CanApprove();
}

RowAngleChange SetFormRowAngle(StandinState& state, const StandinRequest& request, int reimbId, int angle)
{
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    // Rows are searched across every form by reimbId alone, so the first form holding that id is
    // the one changed.
    for (auto& [bid, form] : store.forms) {
        Json::Value* row = form.FindInvoice(reimbId);
        if (!row)
            continue;
        // The owner, or an approver of the form's organisation, may turn a row whatever state the
        // form is in.
        if (!request.user || (!form.IsOwner(*request.user) && !IsApprover(request, form.organisation)))
            return RowAngleChange::Refused;
        (*row)["angle"] = angle;
        return RowAngleChange::Stored;
    }
    return RowAngleChange::NoSuchRow;
}

std::vector<int> ParseIds(const std::string& ids)
{
    std::vector<int> values;
    std::stringstream stream(ids);
    std::string piece;
    // Pieces that are not whole integers are dropped, so "3,x,4a,5" gives [3, 5]. Leading spaces
    // are accepted, and stoi's out-of-range throw is caught the same way.
    while (std::getline(stream, piece, ','))
        try {
            size_t used = 0;
            const int value = std::stoi(piece, &used);
            if (used == piece.size())
                values.push_back(value);
        } catch (const std::exception&) {
        }
    return values;
}

Json::Value TimeNodeData(const std::map<std::string, int>& nodes)
{
    std::string linked;
    Json::Value states(Json::objectValue);
    // Labels come in the map's sorted order, joined by "#": {"b":2,"a":1} gives "a#b", with each
    // label's state under "val". An empty map gives "" and an empty object.
    for (const auto& [label, nodeState] : nodes) {
        linked += (linked.empty() ? "" : "#") + label;
        states[label]["val"] = nodeState;
    }
    Json::Value data;
    data["timeLinked"] = linked;
    data["timeLinkedState"] = states;
    return data;
}
