/*
 * Builds the invoice input settings tab and saves its switches. The constructor loads each box
 * from the stored setups, where only the value 1 counts as checked, and disables boxes and buttons
 * without the org-settings right. A save sends the four box values and the stored voucher switch
 * in one cloud call, and mirrors them into the global settings only after the cloud accepts. Reset
 * reloads two of the boxes from the stored setups.
 */
#include "admin/pages/CPageSysManageBillInputSet.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/CloudReply.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/OffUiCall.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

CPageSysManageBillInputSet::CPageSysManageBillInputSet(QWidget* parent) : CSettingsPage(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 10);
    layout->addWidget(new QLabel(QStringLiteral("发票设置;"), this));
    m_checkSuccessClear = MakeCheck(1061, QStringLiteral("录入审核成功自动清空到发票管理"));
    m_checkErrorAgain = MakeCheck(1062, QStringLiteral("审核失败修改后自动再次审核"));
    // The re-audit box stays hidden but still loads and saves with the others.
    m_checkErrorAgain->hide();
    m_checkPayee = MakeCheck(1497, QStringLiteral("收款账户信息带入报销单"));
    m_checkSubsidy = MakeCheck(1499, QStringLiteral("出差补贴是否需要票"));
    for (QCheckBox* check : {m_checkSuccessClear, m_checkErrorAgain, m_checkPayee, m_checkSubsidy})
        layout->addWidget(check);
    layout->addStretch();
    CGdipButton* save = MakeSaveButton(1135);
    CGdipButton* reset = MakeResetButton(1136);
    connect(save, &CGdipButton::clicked, this, &CPageSysManageBillInputSet::OnBnClickedSave);
    connect(reset, &CGdipButton::clicked, this, &CPageSysManageBillInputSet::OnBnClickedReset);
    layout->addLayout(BottomRightRow({save, reset}));

    const OrgInvoiceSetups& setups = g_SystemSetting.invoiceSetups;
    m_checkSuccessClear->setChecked(setups.openVersuccessClear == 1);
    m_checkErrorAgain->setChecked(setups.openVererrorAgain == 1);
    m_checkPayee->setChecked(setups.payeeSwitch == 1);
    m_checkSubsidy->setChecked(setups.subsidyTicket == 1);
    const bool mayChange = MayChangeOrgSettings();
    for (QCheckBox* check : {m_checkSuccessClear, m_checkErrorAgain, m_checkPayee, m_checkSubsidy})
        check->setEnabled(mayChange);
    EnablePictureButton(save, mayChange);
    EnablePictureButton(reset, mayChange);
}

void CPageSysManageBillInputSet::OnBnClickedSave()
{
    // Checked again at click time, although the button is already disabled without the right.
    if (!MayChangeOrgSettings())
        return;
    OrgInvoiceSetups& setups = g_SystemSetting.invoiceSetups;
    const int successClear = m_checkSuccessClear->isChecked() ? 1 : 0;
    const int errorAgain = m_checkErrorAgain->isChecked() ? 1 : 0;
    const int payee = m_checkPayee->isChecked() ? 1 : 0;
    const int subsidy = m_checkSubsidy->isChecked() ? 1 : 0;
    // The page has no voucher switch of its own: the stored one travels unchanged.
    const auto answer = WaitOffUi(this, [errorAgain, payee, setId = setups.setId, uid = g_CurUser.uid,
                                         successClear, subsidy, voucher = setups.returnVoucher] {
        CloudReply reply;
        // Arguments follow the call's order: re-audit, payee, set id, user, clear, subsidy and
        // voucher; any reply text lands in reply.message.
        reply.code = CHttpsCommon::UpdInputInvoiceSetups(errorAgain, payee, setId, uid, successClear, subsidy,
                                                         voucher, reply.message);
        return reply;
    });
    // An empty result ends the save with no message.
    if (!answer)
        return;
    if (!answer->Succeeded()) {
        ShowMessageBox(this, answer->message, QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    // Mirrors only after success, so a refused save leaves the boxes showing values that were not
    // stored.
    setups.openVersuccessClear = successClear;
    setups.openVererrorAgain = errorAgain;
    setups.payeeSwitch = payee;
    setups.subsidyTicket = subsidy;
    PublishSystemSetting();
}

void CPageSysManageBillInputSet::OnBnClickedReset()
{
    m_checkSuccessClear->setChecked(g_SystemSetting.invoiceSetups.openVersuccessClear == 1);
    m_checkErrorAgain->setChecked(g_SystemSetting.invoiceSetups.openVererrorAgain == 1);
}
