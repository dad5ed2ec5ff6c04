/*
 * Reads pages of purchase invoices from the cloud and sends deletion, put-in and image-rotation
 * requests. GetPur builds a form, sends it to "/invoicepur/getPur" and takes total and totalPage
 * from the answer's "data" before checking success. On success it replaces records with one
 * InvoiceRecord per element of "purs", each built by ReadPurchaseInvoice. DeletePur, PutInPur and
 * ChangeAngle each post a single form through the shared post helpers and return what those
 * helpers return.
 */
#include "cloud/requests/CPurchaseRequests.h"

#include "cloud/FormRequest.h"
#include "cloud/InvoiceAnswerReader.h"
#include "cloud/InvoiceFlatten.h"
#include "core/JsonAccess.h"

namespace {

// Members the answer may omit give an empty QString here, so JsonGetCString is only called on keys
// that exist.
QString TextIfPresent(const Json::Value& object, const char* key)
{
    return JsonHasMember(object, key) ? JsonGetCString(object, key) : QString();
}

// Enum-like members are objects: their number is read from "value" (from "val" for examineState)
// and their text from "description".
InvoiceRecord ReadPurchaseInvoice(const Json::Value& p)
{
    InvoiceRecord r;
    r.id = JsonGetInt(p, "purId");
    r.vid = JsonGetInt(p, "vid");
    r.depId = JsonGetInt(p, "depId");
    r.collectionType = JsonGetInt2(p, "collectionType", "value");
    r.angle = JsonGetInt(p, "angle");
    r.imgPath = TextIfPresent(p, "imgPath");
    r.voucherPath = TextIfPresent(p, "voucherPath");
    r.invoiceType = JsonGetInt2(p, "invoiceType", "value");
    r.invoiceNumber = JsonGetCString(p, "invoiceNumber");
    r.invoiceCode = JsonGetCString(p, "invoiceCode");
    r.billingDate = JsonGetCString(p, "billingDate");
    r.totalAmount = JsonGetCString(p, "totalAmount");
    r.origFileName = TextIfPresent(p, "origFileName");
    r.inputer = TextIfPresent(p, "inputer");
    r.annexid = TextIfPresent(p, "annexid");
    // annexType -1 marks an invoice with no attachment type; annexTypeDesc is then left at its
    // default.
    if (JsonHasMember(p, "annexType")) {
        r.annexType = JsonGetInt2(p, "annexType", "value");
        r.annexTypeDesc = JsonGetCString2(p, "annexType", "description");
    } else {
        r.annexType = -1;
    }
    r.amountTax = TextIfPresent(p, "amountTax");
    r.checkCode = TextIfPresent(p, "checkCode");
    r.examineState = JsonGetInt2(p, "examineState", "val");
    r.examineStateDesc = JsonGetCString2(p, "examineState", "description");
    // The "linkInfo" text is parsed with the ListEight check set and its results are appended to
    // the record's linkInfo.
    AppendCheckResults(JsonGetCString(p, "linkInfo"), CheckSet::ListEight, r.linkInfo);
    // The flattened fields are built from the whole element, and only when its "val" member is
    // non-empty.
    const Json::Value val = JsonGetValue(p, "val");
    if (!val.empty())
        r.fields = FlattenInvoiceInfo(p);
    return r;
}

} // namespace

int CPurchaseRequests::GetPur(int uid, int setId, const QString& examineState, const QString& collectionType,
                              int page, int length, QList<InvoiceRecord>& records, int& total, int& totalPage,
                              QString& message)
{
    // The counts are zeroed first, so a failed send returning -1 leaves them at 0 instead of
    // holding values from an earlier page.
    total = 0;
    totalPage = 0;
    ApiAnswer answer;
    const QString body = CloudForm()
                             .Add("uid", uid)
                             .Add("setId", setId)
                             .Add("examineState", examineState)
                             .Add("collectionType", collectionType)
                             .Add("page", page)
                             .Add("length", length)
                             .Body();
    if (!SendCloudForm("/invoicepur/getPur", body, answer))
        return -1;
    const Json::Value& data = answer.Data();
    // They are read before the success check, so a refusal still reports the counts in its "data".
    total = JsonGetInt(data, "total");
    totalPage = JsonGetInt(data, "totalPage");
    // On a refusal only message changes and records keeps its old contents.
    if (!answer.IsSuccess()) {
        message = answer.Msg();
        return answer.code;
    }
    // If "purs" is missing or is not an array, records ends up empty and 0 is still returned.
    records.clear();
    const Json::Value purs = JsonGetValue(data, "purs");
    if (purs.isArray()) {
        for (const Json::Value& p : purs)
            records.append(ReadPurchaseInvoice(p));
    }
    return 0;
}

int CPurchaseRequests::DeletePur(const QString& invIds, QString& message)
{
    return PostWithMsgOnFailure("/invoicepur/deletePur", CloudForm().Add("invIds", invIds).Body(), message);
}

int CPurchaseRequests::PutInPur(const QString& invIds, int orgId, QString& message)
{
    return PostWithMsgOnFailure("/invoicepur/putIn",
                                CloudForm().Add("invIds", invIds).Add("orgId", orgId).Body(), message);
}

// Unlike the other calls, no message is returned; the caller gets only the code.
int CPurchaseRequests::ChangeAngle(const QString& invId, const QString& angle, const QString& inputType)
{
    return PostForCode(
        "/common/changeAngle",
        CloudForm().Add("invId", invId).Add("angle", angle).Add("inputType", inputType).Body());
}
