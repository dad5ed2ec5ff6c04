/*
 * Sends the approver's requests on the organisation's reimbursement forms and reads their answers.
 * Queries go through SendCloudForm or SendWithMsg, which report whether the answer parsed as JSON,
 * and then readers from the form and bill modules fill the caller's records. The pass, reject and
 * de-approve transitions go through PostWithMsg. GetReimByBid regroups the invoice rows after
 * reading so that attachment rows sit with their invoices.
 */
#include "cloud/requests/CApprovalRequests.h"

#include "cloud/FormInvoiceReader.h"
#include "cloud/FormRequest.h"
#include "cloud/MsgRequest.h"
#include "cloud/ReimbBillReader.h"
#include "cloud/TimeNodeStates.h"
#include "core/JsonAccess.h"
#include "core/JsonMember.h"

int CApprovalRequests::HasWait(int orgId, bool& hasWait)
{
    ApiAnswer answer;
    if (!SendCloudForm("/reimbillManage/hasWait", CloudForm().Add("orgId", orgId).Body(), answer))
        return -1;
    // Read whenever the answer is JSON, even when it is not a success.
    hasWait = JsonValueToInt(answer.Data()) != 0;
    return answer.code;
}

int CApprovalRequests::GetBillTimeNode(int orgId, QMap<QString, int>& states, QString& timeLinked)
{
    // Cleared before the request, so a failure or a non-JSON answer leaves states empty and
    // timeLinked unchanged.
    states.clear();
    ApiAnswer answer;
    if (!SendCloudForm("/reimbillManage/getBillTimeNode", CloudForm().Add("orgId", orgId).Body(), answer))
        return -1;
    if (answer.IsSuccess())
        ReadTimeNodeStates(answer.Data(), states, timeLinked);
    return answer.code;
}

int CApprovalRequests::GetBillTimeNodeDetail(int orgId, const QString& year, const QString& month,
                                             QList<ReimbBillRecord>& bills)
{
    ApiAnswer answer;
    if (!SendCloudForm("/reimbillManage/getBillTimeNodeDetail",
                       CloudForm().Add("orgId", orgId).Add("year", year).Add("month", month).Body(), answer))
        return -1;
    // bills is appended to and never cleared here; a data value that is not an array adds nothing.
    if (answer.IsSuccess() && answer.Data().isArray())
        ForEachJsonObject(answer.Data(),
                          [&](const Json::Value& form) { bills.append(ReadBillSummary(form)); });
    return answer.code;
}

int CApprovalRequests::GetBillByBillName(int orgId, QString& msg, const QString& billName,
                                         QList<ReimbBillGroup>& groups)
{
    ApiAnswer answer;
    if (!SendWithMsg("/reimbillManage/getBillByBillName",
                     CloudForm().Add("orgId", orgId).Add("billName", billName).Body(), msg, answer))
        return -1;
    // msg has already been set by SendWithMsg; groups are appended only on code 0.
    if (answer.code == 0)
        groups.append(ReadBillGroups(answer.Data(), ReadBillSummary));
    return answer.code;
}

int CApprovalRequests::GetReimByBid(ReimbBillRecord& form, QList<InvoiceRecord>& invoices, int bid)
{
    // Every result list is emptied first, so a failed request never leaves a previous form's rows
    // behind.
    form.invoices.clear();
    form.userfee.clear();
    form.billInfo.allopatry.clear();
    form.billInfo.fee.clear();
    invoices.clear();
    ApiAnswer answer;
    const bool parsed =
        SendCloudForm("/reimbillManage/getReimByBid", CloudForm().Add("bid", bid).Body(), answer);
    if (parsed && answer.IsSuccess())
        ReadApprovalForm(answer.Data(), form, invoices);
    // Grouping and filtering run even after a failure, then on empty lists. form.invoices is
    // therefore always the grouped list minus the bound attachment rows.
    invoices = GroupAnnexRecords(std::move(invoices));
    form.invoices = WithoutBoundAnnexRows(invoices);
    // -1 only when the answer did not parse; a JSON failure returns its code with the lists empty.
    return parsed ? answer.code : -1;
}

int CApprovalRequests::DoReject(int bid, int operatorId, const QString& invoInfo, const QString& errorInfo,
                                const QString& operatorName, QString& msg)
{
    return PostWithMsg("/reimbillManage/doReject",
                       CloudForm()
                           .Add("bid", bid)
                           .Add("invoInfo", invoInfo)
                           .Add("errorInfo", errorInfo)
                           .Add("operatorId", operatorId)
                           .Add("operator", operatorName)
                           .Body(),
                       msg);
}

int CApprovalRequests::DoPass(int bid, int operatorId, const QString& operatorName, QString& msg)
{
    return PostWithMsg(
        "/reimbillManage/doPass",
        CloudForm().Add("bid", bid).Add("operatorId", operatorId).Add("operator", operatorName).Body(), msg);
}

int CApprovalRequests::DeApprove(int bid, int operatorId, const QString& operatorName, QString& msg)
{
    return PostWithMsg(
        "/reimbillManage/deApprove",
        CloudForm().Add("bid", bid).Add("operatorId", operatorId).Add("operator", operatorName).Body(), msg);
}

int CApprovalRequests::CreatePdf(int bid, QString& msg, QString& pdfPath)
{
    ApiAnswer answer;
    if (!SendWithMsg("/reimbillManage/creatpdf", CloudForm().Add("bid", bid).Body(), msg, answer))
        return -1;
    // Any other code leaves pdfPath unchanged.
    if (answer.code == 0)
        pdfPath = JsonGetCString(answer.Data(), "pdfpath");
    return answer.code;
}
