// The company list of the company and employee page: add, modify, delete.
#include "admin/pages/CViewUserManage.h"

#include "admin/users/CDlgCompanySetCompanyAdd.h"
#include "admin/users/OrgDirectory.h"
#include "cloud/CloudReply.h"
#include "cloud/requests/CSettingsRequests.h"
#include "core/RolePolicy.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"

namespace {

// Shown by SelectedCompany whenever no selected row maps to an entry of
// g_SystemSetting.vecCompany.
const QString kChooseCompany = QStringLiteral("请选择一条公司数据!");

// Reads the signed-in user's role on every call, so the buttons and the double-click always judge
// by the current g_CurUser.
bool MayManageCompanies()
{
    return RolePolicy(g_CurUser.userRole).CanManageCompanies();
}

} // namespace

// A listed set id (non-negative m_nOrgSetId) wins; while it is still -1, the set id of the invoice
// setups is used instead.
int CViewUserManage::OrgSetId() const
{
    return m_nOrgSetId >= 0 ? m_nOrgSetId : g_SystemSetting.invoiceSetups.setId;
}

// The row is bounded by g_SystemSetting.vecCompany rather than by the list, because the row index
// is used directly as the index of the company; list rows and vector entries must stay in the same
// order.
int CViewUserManage::SelectedCompany()
{
    const int row = m_listCompanies->GetSelectedItem();
    if (row < 0 || row >= g_SystemSetting.vecCompany.size()) {
        ShowMessageBox(this, kChooseCompany, QMessageBox::Ok, QMessageBox::NoIcon);
        return -1;
    }
    return row;
}

// Appends the new company both to the settings object and as the last list row, so the row order
// keeps matching vecCompany; the user list is not reloaded.
void CViewUserManage::OnBnClickedAddCompany()
{
    if (!MayManageCompanies())
        return RefuseRight(kNoOperationRightText);
    CDlgCompanySetCompanyAdd dialog(this);
    dialog.m_nSetId = OrgSetId();
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    const CompanyInfo company = dialog.EnteredCompany(dialog.m_nSetId);
    g_SystemSetting.vecCompany.append(company);
    PublishSystemSetting();
    AddCompanyRow(company);
}

void CViewUserManage::OnBnClickedModifyCompany()
{
    if (!MayManageCompanies())
        return RefuseRight(kNoOperationRightText);
    const int row = SelectedCompany();
    if (row < 0)
        return;
    // The entry is only read here, to fill the dialog before it runs; after the dialog closes, the
    // company is found again by its org id.
    const CompanyInfo& entry = g_SystemSetting.vecCompany[row];
    CDlgCompanySetCompanyAdd dialog(this);
    dialog.m_strOrgName = entry.orgName;
    dialog.m_strDutyNo = entry.dutyNo;
    dialog.m_strAddress = entry.address;
    dialog.m_strMobile = entry.mobile;
    dialog.m_strOpeningBank = entry.openingBank;
    dialog.m_strAccountNo = entry.accountNo;
    dialog.m_nSetId = OrgSetId();
    dialog.m_nOrgId = entry.orgId;
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    // When the company is gone by now (-1), nothing is written, but both lists are still reloaded.
    const int index = CompanyIndexOf(dialog.m_nOrgId);
    if (index >= 0) {
        g_SystemSetting.vecCompany[index] = dialog.EnteredCompany(dialog.m_nSetId);
        PublishSystemSetting();
    }
    RefreshUserList();
}

// Selecting the row first makes SelectedCompany in OnBnClickedModifyCompany return this row.
void CViewUserManage::OnNMDblclkCompanyList(int row)
{
    // Follows the buttons' right, so a role without it opens no editor.
    if (row < 0 || row >= m_listCompanies->GetItemCount() || !MayManageCompanies())
        return;
    m_listCompanies->SelectItem(row);
    OnBnClickedModifyCompany();
}

void CViewUserManage::OnBnClickedDeleteCompany()
{
    if (!MayManageCompanies())
        return RefuseRight(kNoOperationRightText);
    const int row = SelectedCompany();
    if (row < 0)
        return;
    const int orgId = g_SystemSetting.vecCompany[row].orgId;
    // Deleting a company also deletes its employees on the service, hence the confirmation.
    if (ShowMessageBox(this, QStringLiteral("该企业员工信息将一起删除,确认是否进行删除操作!"),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoIcon) != QMessageBox::Ok)
        return;
    // Only copied values are captured, so the request reads no page or global state off the UI
    // thread.
    const auto answer = WaitOffUi(this, [uid = g_CurUser.uid, orgId, setId = OrgSetId()] {
        CloudReply reply;
        reply.code = CSettingsRequests::DelOrgSetups(reply.message, uid, orgId, setId);
        return reply;
    });
    // No answer means the wait ended early; nothing has been changed.
    if (!answer)
        return;
    // A non-zero code shows the service's message and leaves the local list untouched.
    if (answer->code != 0)
        return RefuseRight(answer->message);
    // The company by its id: the list may have changed while the request ran.
    const int index = CompanyIndexOf(orgId);
    if (index >= 0) {
        g_SystemSetting.vecCompany.removeAt(index);
        PublishSystemSetting();
        // The index into vecCompany doubles as the list row, by the same ordering rule as
        // SelectedCompany.
        m_listCompanies->DeleteItem(index);
    }
    // Reloads the users as well, since the company's employees were removed with it.
    RefreshUserList();
}
