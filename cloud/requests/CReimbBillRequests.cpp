/*
 * Reads the user's reimbursement forms and sends form submissions and subsidy updates to the
 * cloud. GetMyBill lists forms by year and month, and GetMyBillByBillName lists forms grouped
 * under a bill name. Both read each form with ReadReimbBill but pass a different BillTimeMember
 * choice, and both append to the caller's list without clearing it. SubmitBill and UpdateSubsidy
 * turn their arguments into one form each. The form keys are sent exactly as written, so renaming
 * a key changes the request the server receives.
 */
#include "cloud/requests/CReimbBillRequests.h"

#include "cloud/FormRequest.h"
#include "cloud/MsgRequest.h"
#include "cloud/ReimbBillReader.h"
#include "core/JsonAccess.h"
#include "core/JsonMember.h"

// forms is appended to and never cleared, so calling twice with the same list holds both answers.
int CReimbBillRequests::GetMyBill(int uid, const QString& year, const QString& month,
                                  QList<ReimbBillRecord>& forms)
{
    ApiAnswer answer;
    if (!SendCloudForm("/invoicereim/getMyBill",
                       CloudForm().Add("uid", uid).Add("year", year).Add("month", month).Body(), answer))
        return -1;
    // The list is filled only when the answer succeeds and "data" is an array. On any other answer
    // forms is unchanged and the code is returned.
    if (answer.IsSuccess() && answer.Data().isArray())
        ForEachJsonObject(answer.Data(), [&](const Json::Value& form) {
            // BillTimeMember::Read here, while GetMyBillByBillName uses Skip for its forms.
            forms.append(ReadReimbBill(form, BillTimeMember::Read));
        });
    return answer.code;
}

int CReimbBillRequests::GetMyBillByBillName(int uid, QString& msg, const QString& billName,
                                            QList<ReimbBillGroup>& groups)
{
    ApiAnswer answer;
    // A failed send returns -1; msg is handled by SendWithMsg.
    if (!SendWithMsg("/invoicereim/getMyBillByBillName",
                     CloudForm().Add("uid", uid).Add("billName", billName).Body(), msg, answer))
        return -1;
    // Success here is code 0 alone, not IsSuccess. The groups come from ReadBillGroups and are
    // appended to the list.
    if (answer.code == 0)
        groups.append(ReadBillGroups(answer.Data(), [](const Json::Value& form) {
            return ReadReimbBill(form, BillTimeMember::Skip);
        }));
    return answer.code;
}

int CReimbBillRequests::SubmitBill(int bid, int invSum, const QString& billInfo, const QString& totalAcount,
                                   const QString& totalAcountCn, const QString& subsidy,
                                   const QString& openingBank, const QString& accountNo, const QString& payee,
                                   const QString& otherInfo, QString& msg)
{
    // The fields are added in the order of the parameters, and "totalAcount" and "totalAcountCn"
    // are the spellings the server receives.
    const QString body = CloudForm()
                             .Add("bid", bid)
                             .Add("invSum", invSum)
                             .Add("billInfo", billInfo)
                             .Add("totalAcount", totalAcount)
                             .Add("totalAcountCn", totalAcountCn)
                             .Add("subsidy", subsidy)
                             .Add("openingBank", openingBank)
                             .Add("accountNo", accountNo)
                             .Add("payee", payee)
                             .Add("otherInfo", otherInfo)
                             .Body();
    return PostWithMsg("/invoicereim/submitBill", body, msg);
}

// Sends bid followed by fifteen members of u. Only the code comes back; no message is returned to
// the caller.
int CReimbBillRequests::UpdateSubsidy(int bid, const SubsidyUpdate& u)
{
    return PostForCode("/invoicereim/updateSubsidy", CloudForm()
                                                         .Add("bid", bid)
                                                         .Add("billInfo", u.billInfo)
                                                         .Add("totalAcount", u.totalAcount)
                                                         .Add("totalAcountCn", u.totalAcountCn)
                                                         .Add("invId", u.invId)
                                                         .Add("allopatry", u.allopatry)
                                                         .Add("invInfo", u.invInfo)
                                                         .Add("subsidy", u.subsidy)
                                                         .Add("openingBank", u.openingBank)
                                                         .Add("accountNo", u.accountNo)
                                                         .Add("payee", u.payee)
                                                         .Add("otherInfo", u.otherInfo)
                                                         .Add("invoiceType", u.invoiceType)
                                                         .Add("trueAmount", u.trueAmount)
                                                         .Add("cause", u.cause)
                                                         .Add("costtype", u.costtype)
                                                         .Body());
}
