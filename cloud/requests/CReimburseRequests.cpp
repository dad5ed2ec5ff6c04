/*
 * Sends the employee's reimbursement-form requests to the cloud service as CloudForm bodies and
 * reads the JSON answers. Calls that only need a status go through PostForCode or PostWithMsg. The
 * others use SendCloudForm, which reports whether the answer parsed, and read answer.Data() only
 * when IsSuccess holds. The methods return -1 when no JSON answer came back and otherwise the
 * answer's code, so callers must check the code before trusting any output argument. GetReim also
 * passes its rows through GroupAnnexRecords and WithoutBoundAnnexRows, so the two lists it fills
 * are built from the same grouped rows.
 */
#include "cloud/requests/CReimburseRequests.h"

#include "cloud/CHttpsCommonBase.h"
#include "cloud/CloudUrl.h"
#include "cloud/FormInvoiceReader.h"
#include "cloud/FormRequest.h"
#include "cloud/MsgRequest.h"
#include "cloud/TimeNodeStates.h"
#include "core/JsonAccess.h"

int CReimburseRequests::GetReimUsers(QList<UserInfo>& users, int orgId, int depId)
{
    ApiAnswer answer;
    // A failed send returns -1 before the list is touched. A successful answer whose data is not
    // an array appends nothing but still returns its code.
    if (!SendCloudForm("/invoicereim/getUsers", CloudForm().Add("orgId", orgId).Add("depId", depId).Body(),
                       answer))
        return -1;
    if (answer.IsSuccess() && answer.Data().isArray())
        for (const Json::Value& element : answer.Data()) {
            UserInfo user;
            user.uid = JsonGetInt(element, "uid");
            user.name = JsonGetCString(element, "name");
            user.orgId = JsonGetInt(element, "orgId");
            user.depId = JsonGetInt(element, "depId");
            users.append(user);
        }
    return answer.code;
}

int CReimburseRequests::CreateBill(int uid, const QString& userName, int orgId, const QString& department,
                                   int subId, const QString& subName, const QString& billName,
                                   int reimbursementType, const QString& year, const QString& month, int& bid)
{
    ApiAnswer answer;
    const QString body = CloudForm()
                             .Add("uid", uid)
                             .Add("userName", userName)
                             .Add("orgId", orgId)
                             .Add("department", department)
                             .Add("subId", subId)
                             .Add("subName", subName)
                             .Add("billName", billName)
                             .Add("reimbursementType", reimbursementType)
                             .Add("year", year)
                             .Add("month", month)
                             .Body();
    if (!SendCloudForm("/invoicereim/createdBill", body, answer))
        return -1;
    // bid is written only on success. After -1 or a failing code it keeps the value the caller
    // passed in, so the caller must check the code before using it.
    if (answer.IsSuccess())
        bid = JsonGetInt(answer.Data(), "bid");
    return answer.code;
}

int CReimburseRequests::JumpBill(int bid, int uid, const QString& userName, const QString& department,
                                 const QString& billName, int reimbursementType, const QString& invIds,
                                 const QString& year, const QString& month, int delflag)
{
    // Posts every argument as a form field and returns only the answer's code. invIds goes as one
    // string, exactly as the caller built it.
    return PostForCode("/invoicereim/jumpBill", CloudForm()
                                                    .Add("bid", bid)
                                                    .Add("uid", uid)
                                                    .Add("userName", userName)
                                                    .Add("department", department)
                                                    .Add("billName", billName)
                                                    .Add("reimbursementType", reimbursementType)
                                                    .Add("invIds", invIds)
                                                    .Add("year", year)
                                                    .Add("month", month)
                                                    .Add("delflag", delflag)
                                                    .Body());
}

int CReimburseRequests::DeleteReim(const QString& invIds)
{
    return PostForCode("/invoicereim/deleteReim", CloudForm().Add("invIds", invIds).Body());
}

int CReimburseRequests::GetTimeNode(int uid, QMap<QString, int>& states, QString& timeLinked)
{
    // states is cleared before the request, so even a -1 return leaves it empty. timeLinked keeps
    // its old value on any failure.
    states.clear();
    ApiAnswer answer;
    if (!SendCloudForm("/invoicereim/getTimeNode", CloudForm().Add("uid", uid).Body(), answer))
        return -1;
    // ReadTimeNodeStates fills both outputs from the data member, and only on a successful answer.
    if (answer.IsSuccess())
        ReadTimeNodeStates(answer.Data(), states, timeLinked);
    return answer.code;
}

int CReimburseRequests::DeleteBill(int bid)
{
    return PostForCode("/invoicereim/deleteBill", CloudForm().Add("bid", bid).Body());
}

int CReimburseRequests::UpdateReimb(int reimbId, const QString& trueAmount, const QString& cause,
                                    const QString& costtype)
{
    return PostForCode("/invoicereim/updateReimb", CloudForm()
                                                       .Add("reimbId", reimbId)
                                                       .Add("trueAmount", trueAmount)
                                                       .Add("cause", cause)
                                                       .Add("costtype", costtype)
                                                       .Body());
}

int CReimburseRequests::RollbackReimb(int bid, QString& msg)
{
    return PostWithMsg("/invoicereim/rollbackReimb", CloudForm().Add("bid", bid).Body(), msg);
}

int CReimburseRequests::GetFeeType(int setId, QStringList& feeTypes, QString& msg)
{
    // Posts through CHttpsCommonBase directly and parses the raw text with ParseApiAnswer, instead
    // of going through SendCloudForm.
    const std::string text = CHttpsCommonBase::GetYantoroAPIData_Pro(
        CloudUrl(QStringLiteral("/invoicereim/getFeeType")), CloudForm().Add("setId", setId).Body());
    ApiAnswer answer;
    if (!ParseApiAnswer(text, answer))
        return -1;
    // msg is set before the code is checked, so a failing answer still delivers its message.
    msg = answer.Msg();
    // A null data member is let through as well as an array. Iterating a null yields no element,
    // so code 0 with null data returns 0 and appends nothing.
    if (answer.code == 0 && (answer.Data().isArray() || answer.Data().isNull()))
        for (const Json::Value& name : answer.Data())
            feeTypes.append(JsonValueToCString(name));
    return answer.code;
}

int CReimburseRequests::UpdAnnex(const QString& invId, const QString& annexid, QString& msg)
{
    return PostWithMsg("/invoicereim/updAnnex",
                       CloudForm().Add("invId", invId).Add("annexid", annexid).Body(), msg);
}

int CReimburseRequests::GetReim(int bid, QList<InvoiceRecord>& rows, QList<InvoiceRecord>& invoices)
{
    ApiAnswer answer;
    const bool parsed = SendCloudForm("/invoicereim/getReim", CloudForm().Add("bid", bid).Body(), answer);
    // rows is cleared only when the answer parsed, succeeded and carried an array or null. With
    // null data, rows ends up empty.
    if (parsed && answer.IsSuccess() && (answer.Data().isArray() || answer.Data().isNull())) {
        rows.clear();
        for (const Json::Value& element : answer.Data())
            rows.append(ReadFormInvoice(element, FormInvoiceFlavour::EmployeeList));
    }
    // Grouping and filtering run on every path. After a failed send, rows is still the caller's
    // own list, regrouped, and invoices is rebuilt from it.
    rows = GroupAnnexRecords(std::move(rows));
    invoices = WithoutBoundAnnexRows(rows);
    // The return value follows the parse, not the success test. An answer that parsed but failed
    // returns its code, with rows kept from the caller and regrouped.
    return parsed ? answer.code : -1;
}
