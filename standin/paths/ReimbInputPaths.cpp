/*
 * Serves the paths that put invoices on a reimbursement form: an uploaded image, a verification by
 * elements and a manual entry. Each handler first checks that the caller owns the named form and
 * that it is not submitted. It then recognises or verifies the invoice and files the answers on
 * the form while holding the reimbursement store's mutex. An invId above zero re-checks an
 * existing row instead of adding new ones.
 */
#include "core/JsonAccess.h"
#include "standin/StandinRouter.h"
#include "standin/StandinState.h"
#include "standin/StandinWire.h"
#include "standin/paths/PathFamilies.h"
#include "standin/paths/PathSupport.h"
#include "standin/paths/StandinRecognizer.h"
#include "standin/paths/StandinReimbStore.h"

namespace {

constexpr int kRefused = 10003;
constexpr int kInReview = 4;

StandinReply Refused(const std::string& msg)
{
    return StandinReply::Failure(kRefused, msg);
}

// A number of the form or of a text part of an upload.
int NumberField(const StandinRequest& request, const std::string& name)
{
    // A multipart upload carries its numbers as text parts and other requests as fields; text that
    // is not a number gives 0.
    const std::string text = request.parts.empty() ? request.Field(name) : PartText(request, name);
    return std::atoi(text.c_str());
}

// The caller's own form of the request's bid while it is not submitted.
StandinForm* OpenForm(StandinReimbStore& store, const StandinRequest& request, std::string& refusal)
{
    // The caller must hold store.mutex, as both callers here do.
    return OwnedForm(store, *request.user, NumberField(request, "bid"), FormStates::NotSubmitted, refusal);
}

Json::Value InReview()
{
    Json::Value state;
    state["val"] = kInReview;
    state["description"] = "审核中...";
    return state;
}

// A form row from a recognised or verified invoice: in review until the form has been read
// reviewReads times, then the recognition's own result.
Json::Value FormRow(StandinReimbStore& store, const Json::Value& answer, const std::string& imgPath)
{
    Json::Value members(Json::objectValue);
    for (const char* key : {"invoiceType", "invoiceCode", "invoiceNumber", "billingDate", "totalAmount",
                            "amountTax", "checkCode", "salesName", "purchaserName", "collectionType",
                            "inputer", "origFileName", "voucherPath", "invoiceInfo", "depId"})
        members[key] = answer[key];
    members["vid"] = answer["purId"];
    members["angle"] = 0;
    members["annexid"] = "";
    members["imgPath"] = imgPath;
    members["costType"] = "";
    members["cause"] = "";
    // trueAmount starts as the amount with tax, and vid carries the answer's purId.
    members["trueAmount"] = answer["amountTax"];
    members["rejectInfo"] = "";
    members["rejectInfoOld"] = "";
    members["examineState"] = InReview();
    members["finalState"] = answer["examineState"];
    members["pendingReads"] = store.reviewReads;
    return store.NewInvoice(members);
}

// Puts the invoices on the form, or re-checks the row invId names.
StandinReply FileOnForm(const StandinRequest& request, StandinState& state, const Json::Value& answers,
                        const std::string& imgPath)
{
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    std::string refusal;
    StandinForm* form = OpenForm(store, request, refusal);
    if (!form)
        return Refused(refusal);
    const int invId = NumberField(request, "invId");
    // Only the first answer is used for the re-check; its state waits in finalState while the row
    // goes back to review.
    if (invId > 0) {
        Json::Value* row = form->FindInvoice(invId);
        if (!row)
            return Refused("发票不存在");
        (*row)["finalState"] = answers[0]["examineState"];
        (*row)["examineState"] = InReview();
        (*row)["pendingReads"] = store.reviewReads;
        return StandinReply::Success();
    }
    for (const Json::Value& answer : answers)
        form->invoices.push_back(FormRow(store, answer, imgPath));
    // invSum is the number of rows after the append: 2 rows plus 3 answers give 5.
    form->head["invSum"] = static_cast<int>(form->invoices.size());
    return StandinReply::Success();
}

Json::Value Verified(const StandinRequest& request, StandinState& state, const Json::Value& elements,
                     Verification kind = Verification::Entry)
{
    Json::Value answers(Json::arrayValue);
    // The single answer is wrapped in an array so FileOnForm takes it like the answers of a
    // recognition.
    answers.append(VerifyElements(state, *request.user, elements, request.IntField("collectionType"), kind));
    return answers;
}

bool FormIsOpen(const StandinRequest& request, StandinState& state, std::string& refusal)
{
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    // The lock is released on return. FileOnForm looks the form up again under its own lock, so a
    // form submitted in between is still refused there.
    return OpenForm(store, request, refusal) != nullptr;
}

StandinReply InputInvoiceReimb(const StandinRequest& request, StandinState& state)
{
    const StandinPart* file = FilePart(request);
    if (!file || file->content.empty())
        return StandinReply::Failure(1, "未收到发票文件");
    std::string refusal;
    if (!FormIsOpen(request, state, refusal))
        return Refused(refusal);
    StandinUpload upload;
    upload.bytes = Scramble(state, file->content);
    upload.localPath = PartText(request, "file");
    upload.origFileName = PartText(request, "origFileName");
    upload.collectionType = std::atoi(PartText(request, "collectionType").c_str());
    // The test is case-sensitive, so "scan.PDF" is stored with ".jpg".
    const bool pdf = upload.origFileName.size() >= 4 &&
                     upload.origFileName.compare(upload.origFileName.size() - 4, 4, ".pdf") == 0;
    // The upload is kept as the client sent it (scrambled), as the rows' image.
    const std::string image = StandinState::NewFileName("reimb", pdf ? ".pdf" : ".jpg");
    // The file is written before recognition, and every row of this upload shares its path.
    state.PutFile(image, file->content);
    return FileOnForm(request, state, RecognizeUpload(state, *request.user, upload), image);
}

StandinReply VerInvoiceReimb(const StandinRequest& request, StandinState& state)
{
    std::string refusal;
    if (!FormIsOpen(request, state, refusal))
        return Refused(refusal);
    // A form row checked again (invId names it) is the same invoice, not a second entry of it.
    const Verification kind = request.IntField("invId") > 0 ? Verification::Again : Verification::Entry;
    // Verified rows carry no image path.
    return FileOnForm(request, state, Verified(request, state, VerifyRequestElements(request), kind), "");
}

StandinReply OtherInvoiceReimb(const StandinRequest& request, StandinState& state)
{
    std::string refusal;
    if (!FormIsOpen(request, state, refusal))
        return Refused(refusal);
    const Json::Value elements =
        ManualRequestElements(request, "M" + std::to_string(ReimbStore(state).nextReimbId));
    return FileOnForm(request, state, Verified(request, state, elements), "");
}

} // namespace

void RegisterReimbInputPaths(StandinRouter& router)
{
    router.Add("/invoicereim/inputInvoiceReimb", StandinAccess::Session, InputInvoiceReimb);
    router.Add("/invoicereim/verInvoiceReimb", StandinAccess::Session, VerInvoiceReimb);
    router.Add("/invoicereim/otherInvoiceReimb", StandinAccess::Session, OtherInvoiceReimb);
}
