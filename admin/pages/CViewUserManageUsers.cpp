// The user actions of the company and employee page: add, modify, delete, template, import.
#include "admin/pages/CViewUserManage.h"

#include "admin/users/CDlgUserManageUserAdd.h"
#include "admin/users/OrgDirectory.h"
#include "cloud/InternetState.h"
#include "cloud/requests/CSettingsRequests.h"
#include "cloud/requests/CUserRequests.h"
#include "core/RolePolicy.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/FileDialogs.h"
#include "core/widgets/MessageBox.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/CViewToolBar.h"
#include "shell/ScreenHooks.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"

#include <QFileDialog>

namespace {

// Does nothing when the active document shows no toolbar view.
void UpdateToolbarName()
{
    if (CViewToolBar* toolbar = FindViewByClass<CViewToolBar>(ActiveDocument())) {
        toolbar->LayoutUserNameLabel();
        toolbar->update();
    }
}

} // namespace

// After an accepted add, departments are fetched again and then every user is reloaded (empty role
// and name); if the department fetch fails, the list stays as it was.
void CViewUserManage::OnBnClickedAddUser()
{
    if (!RolePolicy(g_CurUser.userRole).CanAddUsers())
        return RefuseRight(kNoOperationRightText);
    CDlgUserManageUserAdd dialog(this);
    dialog.m_bAddMode = 1;
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    if (RefetchDepartments(this))
        RunUserQuery(QString(), QString());
}

// m_nSelRow must stand for a loaded user; a stale or -1 row only brings the warning.
void CViewUserManage::OnBnClickedModifyUser()
{
    if (!RowUser(m_nSelRow))
        return void(
            ShowMessageBox(this, QStringLiteral("请选择修改数据!"), QMessageBox::Ok, QMessageBox::Warning));
    ModifyUser(m_nSelRow);
}

// Storing the row first lets ModifyUser's final row write and any later button use the clicked
// row.
void CViewUserManage::OnNMDblclkUserList(int row)
{
    if (!RowUser(row))
        return;
    m_nSelRow = row;
    ModifyUser(row);
}

// rowUser points into m_vecUsers and is read only before the dialog runs, since the list may be
// reloaded while the dialog or the request is open.
void CViewUserManage::ModifyUser(int row)
{
    const UserInfo* rowUser = RowUser(row);
    if (!rowUser)
        return;
    CDlgUserManageUserAdd dialog(this);
    dialog.m_strOldMobile = rowUser->mobile;
    dialog.m_strRole = rowUser->userRole;
    dialog.m_strCompany = rowUser->orgName;
    dialog.m_strDepartment = rowUser->department;
    dialog.m_strName = rowUser->name;
    dialog.m_strMobile = rowUser->mobile;
    dialog.m_strEmail = rowUser->email;
    dialog.m_strUid = QString::number(rowUser->uid);
    dialog.m_strOrgId = QString::number(rowUser->orgId);
    dialog.m_vecQuota = rowUser->quota;
    dialog.m_bAddMode = 0;
    if (dialog.DoModal() != QDialog::Accepted)
        return;

    // The ids went to the dialog as text and are parsed back here with toInt.
    UserInfo user;
    user.uid = dialog.m_strUid.toInt();
    user.userRole = dialog.m_strRole;
    user.department = dialog.m_strDepartment;
    user.name = dialog.m_strName;
    user.mobile = dialog.m_strMobile;
    user.email = dialog.m_strEmail;
    user.orgName = dialog.m_strCompany;
    user.orgId = dialog.m_strOrgId.toInt();
    user.quota = dialog.m_vecQuota;
    struct Answer {
        int code = 0;
        UserInfo stored;
        QString message;
    };
    // The update runs off the UI thread; stored receives the service's copy of the user, and no
    // answer means the wait ended early.
    const auto answer = WaitOffUi(this, [user] {
        Answer a;
        a.code = CUserRequests::UpdateUser(user, a.stored, a.message);
        return a;
    });
    if (!answer)
        return;
    if (answer->code != 0)
        return void(ShowMessageBox(this, answer->message, QMessageBox::Ok, QMessageBox::Critical));
    const UserInfo& stored = answer->stored;

    // When the edited user is the signed-in one, name, mobile, e-mail and ids come from the
    // service's copy, while department and company come from the dialog texts.
    if (stored.uid == g_CurUser.uid) {
        // The role of the signed-in user stays what sign-in gave it.
        g_CurUser.name = stored.name;
        g_CurUser.mobile = stored.mobile;
        g_CurUser.email = stored.email;
        g_CurUser.department = user.department;
        g_CurUser.orgName = user.orgName;
        g_CurUser.orgId = stored.orgId;
        g_CurUser.depId = stored.depId;
        UpdateToolbarName();
    }
    // A department not yet known triggers a department fetch; if that fails, the loaded user and
    // its row are left unchanged.
    if (!IsKnownDepartment(user.department) && !RefetchDepartments(this))
        return;
    // The list may have been reloaded meanwhile: the row's user is found again by uid.
    const int index = LoadedUserIndex(user.uid);
    // -1 means the user is no longer among the loaded ones, so no row is rewritten.
    if (index < 0)
        return;
    UserInfo& loaded = m_vecUsers[index];
    loaded.userRole = user.userRole;
    loaded.orgName = user.orgName;
    loaded.department = user.department;
    loaded.name = user.name;
    loaded.mobile = user.mobile;
    loaded.email = user.email;
    loaded.orgId = user.orgId;
    // The department id is taken from the service, since the dialog only supplies the department
    // name.
    loaded.depId = stored.depId;
    loaded.quota = user.quota;

    // These staged texts are what WriteUserRow writes into the row.
    m_strRowRole = user.userRole;
    m_strRowCompany = user.orgName;
    m_strRowDepartment = user.department;
    m_strRowName = user.name;
    m_strRowMobile = user.mobile;
    m_strRowEmail = user.email;
    m_strRowUid = dialog.m_strUid;
    m_strRowOrgId = dialog.m_strOrgId;
    m_vecRowQuota = user.quota;
    // The row that shows that loaded user: for example, if index 4 is shown at row 2, m_nSelRow
    // becomes 2 and row 2 is overwritten; if no row shows it, m_nSelRow becomes -1.
    m_nSelRow = static_cast<int>(m_vecRowUser.indexOf(index));
    WriteUserRow(false);
}

void CViewUserManage::OnBnClickedDeleteUser()
{
    // The row's own user, by uid: two loaded users may share a mobile number.
    const UserInfo* rowUser = RowUser(m_nSelRow);
    if (!rowUser)
        return void(
            ShowMessageBox(this, QStringLiteral("请选择删除数据!"), QMessageBox::Ok, QMessageBox::Warning));
    const int uid = rowUser->uid;
    // The role is taken from the text of column 0 of the selected row, not from the loaded user.
    m_strRowRole = m_listUsers->GetItemText(m_nSelRow, 0);
    QString refusal;
    // RolePolicy fills refusal with the text shown when the signed-in role may not delete that
    // role.
    if (!RolePolicy(g_CurUser.userRole).CanDeleteUser(ParseUserRole(m_strRowRole), &refusal))
        return RefuseRight(refusal);
    if (ShowMessageBox(this, QStringLiteral("确认是否进行删除操作!"), QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::NoIcon) != QMessageBox::Ok)
        return;
    // A request code of 0 becomes true; an empty optional means the wait ended early and nothing
    // is shown.
    const auto deleted = WaitOffUi(this, [uid] { return CUserRequests::DeleteUser(uid) == 0; });
    if (!deleted)
        return;
    if (!*deleted)
        return void(
            ShowMessageBox(this, QStringLiteral("删除失败!"), QMessageBox::Ok, QMessageBox::Critical));
    // The list may have been reloaded meanwhile: the deleted user's row is found again by uid.
    const int index = LoadedUserIndex(uid);
    m_nSelRow = static_cast<int>(m_vecRowUser.indexOf(index));
    if (index < 0 || m_nSelRow < 0)
        return;
    // Removing the entry shifts the later loaded users down by one, so every row mapping above
    // index is decremented; for example, removing index 3 turns a row's 5 into 4.
    m_vecUsers.removeAt(index);
    m_vecRowUser.removeAt(m_nSelRow);
    for (int& i : m_vecRowUser)
        if (i > index)
            --i;
    m_listUsers->DeleteItem(m_nSelRow);
    // The selection moves to the previous row; deleting row 0 leaves -1 and nothing selected.
    --m_nSelRow;
    m_listUsers->clearSelection();
    if (m_nSelRow >= 0)
        m_listUsers->SelectItem(m_nSelRow);
    m_listUsers->setFocus();
}

void CViewUserManage::OnBnClickedDownloadTemplate()
{
    // The network check comes before the right check, so an offline user sees the network message
    // first.
    if (!IsInternetConnected())
        return RefuseRight(QStringLiteral("网络异常,请检查当前网络！"));
    if (!RolePolicy(g_CurUser.userRole).CanAddUsers())
        return RefuseRight(kNoOperationRightText);
    const QString path = PickXlsxFile(QStringLiteral("员工录入模板"), QStringLiteral("xlsx"));
    if (path.isEmpty())
        return;
    const auto downloaded =
        WaitOffUi(this, [path] { return CSettingsRequests::DownloadExcelTemplate(path) == 0; });
    // The failure text appears only when the wait finished and the download returned non-zero.
    if (downloaded && !*downloaded)
        RefuseRight(QStringLiteral("模板下载失败！"));
}

void CViewUserManage::OnBnClickedImport()
{
    if (!RolePolicy(g_CurUser.userRole).CanAddUsers())
        return RefuseRight(kNoOperationRightText);
    // Only one existing .xlsx file can be chosen; a cancelled dialog yields an empty list, and
    // nothing is imported.
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Excel Files (*.xlsx)"));
    const QStringList chosen = ExecFileDialog(dialog);
    if (!chosen.isEmpty())
        ImportUsersFromExcel(chosen.first());
}
