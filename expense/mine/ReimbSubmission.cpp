/*
 * Two checks on a reimbursement form: ReimbFeedbackText turns the service's JSON reject info into
 * readable text, and SubmitRefusal returns the first reason, in a fixed order of checks, why a
 * form may not be submitted, or an empty text.
 */
#include "expense/mine/ReimbSubmission.h"

#include "cloud/ReimbBillReader.h"
#include "core/JsonAccess.h"

#include <algorithm>

namespace {

constexpr int kMaxTravelInvoices = 64;

bool ExamineRefused(int examineState)
{
    // Examine states 0, 1 and 4 block a submission.
    return examineState == 0 || examineState == 1 || examineState == 4;
}

} // namespace

QString ReimbFeedbackText(const QString& errorInfo)
{
    Json::Value info;
    // Empty, unparsable or non-object input gives an empty text; an object without "bill" still
    // gets both headings.
    if (errorInfo.isEmpty() || !JsonParseString(errorInfo.toStdString(), info) || !info.isObject())
        return QString();
    const Json::Value& bill = info["bill"];
    QString text = QStringLiteral("报销单驳回原因:") +
                   (bill.isString() ? QString::fromStdString(bill.asString()) : QString()) +
                   QStringLiteral("\r\n\r\n费用额度驳回原因:\r\n");
    const Json::Value& fee = info["fee"];
    if (fee.isObject())
        for (const QString& name : MemberNamesInGbkOrder(fee)) {
            const Json::Value& reason = fee[name.toStdString()];
            text += name + QLatin1Char(':') +
                    (reason.isString() ? QString::fromStdString(reason.asString()) : QString()) +
                    QStringLiteral("\r\n");
        }
    return text + QStringLiteral("\r\n");
}

QString SubmitRefusal(const ReimbBillRecord& form, int orgPayeeSwitch, const UserInfo& user)
{
    if (form.invoices.isEmpty())
        return QStringLiteral("请选择报销单或为报销单添加发票！");
    for (const InvoiceRecord& invoice : form.invoices) {
        if (ExamineRefused(invoice.examineState))
            return QStringLiteral("存在“审核失败”、“审核中”状态的发票！");
        if (invoice.reimbursementState == ReimbBillRejected)
            return QStringLiteral("存在“被驳回”状态的发票！");
    }
    // An unsubmitted form follows the organisation's setting, any other its own payeeSwitch; bank,
    // account and payee each pass when either the form or the user has a value.
    const bool payeeNeeded =
        form.reimbursementState == ReimbBillNotSubmitted ? orgPayeeSwitch != 0 : form.payeeSwitch;
    if (payeeNeeded) {
        const QString fields[][2] = {
            {form.openingBank, user.openingBank}, {form.accountNo, user.accountNo}, {form.payee, user.payee}};
        for (const auto& field : fields)
            if (field[0].isEmpty() && field[1].isEmpty())
                return QStringLiteral("您个人账户信息尚未完善，\r\n请到 \"个人信息\" 中心完善报销账户信息!");
    }
    // The 64-invoice limit on cost type "异地交通费" applies to every form type except the expense
    // form.
    if (form.reimbursementType != ReimbExpenseForm) {
        const auto travel =
            std::count_if(form.invoices.begin(), form.invoices.end(),
                          [](const InvoiceRecord& i) { return i.costType == QStringLiteral("异地交通费"); });
        if (travel > kMaxTravelInvoices)
            return QStringLiteral("当前异地交通费用类型发票共%1张，已超过最大64张限制。请控制到限制内！")
                .arg(travel);
    }
    return QString();
}
