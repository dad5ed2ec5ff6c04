/*
 * Builds the user management page: a list of the configured companies, a list of users fetched
 * from the server, a role filter, a name search and a set of picture buttons. OnInitDialog and
 * RefreshUserList rebuild both lists. The user query runs off the UI thread and fills m_vecUsers;
 * only non-employee users get a row, and m_vecRowUser maps each row back to its entry. The
 * m_strRow* fields act as a scratch record: SetRowTexts fills them and WriteUserRow writes them
 * into a new row or the remembered selected row.
 */
#include "admin/pages/CViewUserManage.h"

#include "admin/pages/UserManageLayout.h"
#include "admin/users/AdminListMetrics.h"
#include "admin/users/OrgDirectory.h"
#include "cloud/requests/CUserRequests.h"
#include "core/Folders.h"
#include "core/RolePolicy.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "shell/account/ButtonPictures.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/DialogControls.h"
#include "shell/controls/OffUiCall.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// Page size of the single request; only page 1 is asked for, so users beyond the first 500 are not
// listed.
constexpr int kMaxUsers = 500;
// Combo text that stands for no role filter; it is sent as an empty role.
const QString kAllRoles = QStringLiteral("全部");

QGroupBox* MakeFrame(QWidget* parent, int id, const QString& title)
{
    auto* frame = new QGroupBox(title, parent);
    frame->setObjectName(QString::number(id));
    return frame;
}

CListCtrlCl* MakeList(QWidget* parent, int id)
{
    auto* list = new CListCtrlCl(parent);
    list->setObjectName(QString::number(id));
    list->m_bShowSelAlways = true;
    return list;
}

} // namespace

CViewUserManage::CViewUserManage(QWidget* parent)
    : CSettingsPage(parent), m_frameCompanies(MakeFrame(this, IDC_COMPANY_FRAME, QStringLiteral("企业信息"))),
      m_frameUsers(MakeFrame(this, IDC_USER_FRAME, QStringLiteral("企业员工信息"))),
      m_listCompanies(MakeList(this, IDC_COMPANY_LIST)), m_listUsers(MakeList(this, IDC_USER_LIST)),
      m_comboRole(new QComboBox(this)), m_editName(new QLineEdit(this)),
      m_labelRole(MakeIdLabel(this, IDC_ROLE_LABEL, QStringLiteral("权限:"))),
      m_labelName(MakeIdLabel(this, IDC_NAME_LABEL, QStringLiteral("姓名:")))
{
    m_comboRole->setObjectName(Id(IDC_ROLE_FILTER));
    m_editName->setObjectName(Id(IDC_NAME_SEARCH));
    // The pictures show their captions: 502 新增, 503 修改, 501 删除, 488 下载模板, 489 导入数据, 492 搜索.
    AddButton(IDC_ADD_COMPANY, 502, QStringLiteral("新增企业"));
    AddButton(IDC_MODIFY_COMPANY, 503, QStringLiteral("修改企业"));
    AddButton(IDC_DELETE_COMPANY, 501, QStringLiteral("删除企业"));
    AddButton(IDC_ADD_USER, 502, QStringLiteral("新增用户"));
    AddButton(IDC_DOWNLOAD, 488, QStringLiteral("下载模板"));
    AddButton(IDC_IMPORT, 489, QStringLiteral("导入数据"));
    AddButton(IDC_SEARCH, 492, QStringLiteral("搜索"));
    AddButton(IDC_DELETE_USER, 501, QStringLiteral("删除"));
    AddButton(IDC_MODIFY_USER, 503, QStringLiteral("修改"));
    // The lists draw above their frames.
    m_frameCompanies->lower();
    m_frameUsers->lower();

    const struct {
        int id;
        void (CViewUserManage::*handler)();
    } clicks[] = {
        {IDC_ADD_USER, &CViewUserManage::OnBnClickedAddUser},
        {IDC_DOWNLOAD, &CViewUserManage::OnBnClickedDownloadTemplate},
        {IDC_IMPORT, &CViewUserManage::OnBnClickedImport},
        {IDC_MODIFY_USER, &CViewUserManage::OnBnClickedModifyUser},
        {IDC_DELETE_USER, &CViewUserManage::OnBnClickedDeleteUser},
        {IDC_SEARCH, &CViewUserManage::OnBnClickedSearch},
        {IDC_ADD_COMPANY, &CViewUserManage::OnBnClickedAddCompany},
        {IDC_MODIFY_COMPANY, &CViewUserManage::OnBnClickedModifyCompany},
        {IDC_DELETE_COMPANY, &CViewUserManage::OnBnClickedDeleteCompany},
    };
    // m_buttons must already hold every id in the table, since value() yields null for a missing
    // one.
    for (const auto& click : clicks)
        connect(m_buttons.value(click.id), &CGdipButton::clicked, this, click.handler);
    // activated fires only on a user's pick, so filling the combo in FillRoleFilter runs no query.
    connect(m_comboRole, &QComboBox::activated, this, &CViewUserManage::OnCbnSelchangeRole);
    connect(m_listUsers, &QTableWidget::cellClicked, this, [this](int row, int) { OnNMClickUserList(row); });
    connect(m_listUsers, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { OnNMDblclkUserList(row); });
    connect(m_listCompanies, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { OnNMDblclkCompanyList(row); });
}

// Stores the button under its id so the constructor's click table and LayoutControls can find it.
CGdipButton* CViewUserManage::AddButton(int id, int png, const QString& caption)
{
    CGdipButton* button = MakePictureButton(this, id, png, caption);
    m_buttons.insert(id, button);
    return button;
}

// Returns false when the user query gives no result; the company list and role filter are already
// filled by then.
bool CViewUserManage::OnInitDialog()
{
    InitLists();
    FillRoleFilter();
    ListCompanies();
    if (!RunUserQuery(QString(), QString()))
        return false;
    AutoFitColumns();
    return true;
}

void CViewUserManage::FillRoleFilter()
{
    m_comboRole->clear();
    // Without the right to list users the combo stays empty and the children are not shown here.
    if (!RolePolicy(g_CurUser.userRole).CanListUsers())
        return;
    m_comboRole->addItems({kAllRoles, UserRoleText(UserRole::SuperAdministrator),
                           UserRoleText(UserRole::Administrator), UserRoleText(UserRole::Finance)});
    m_comboRole->setCurrentIndex(0);
    // Shows every direct child, buttons, labels and lists alike, whatever their earlier
    // visibility.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->show();
}

void CViewUserManage::ListCompanies()
{
    for (const CompanyInfo& company : g_SystemSetting.vecCompany) {
        AddCompanyRow(company);
        // Ends holding the setId of the last company; with no company it keeps its previous value.
        m_nOrgSetId = company.setId;
    }
}

void CViewUserManage::AddCompanyRow(const CompanyInfo& company)
{
    const int row = m_listCompanies->InsertItem(m_listCompanies->GetItemCount(), company.orgName);
    const QString texts[] = {company.dutyNo, company.address, company.mobile, company.openingBank,
                             company.accountNo};
    // Columns 1-5 take the texts in order; column 0 was set by InsertItem.
    for (int column = 1; column <= 5; ++column)
        m_listCompanies->SetItemText(row, column, texts[column - 1]);
}

void CViewUserManage::InitLists()
{
    m_vecCompanyHeadings = {QStringLiteral("企业名称"), QStringLiteral("纳税人识别号"),
                            QStringLiteral("公司地址"), QStringLiteral("公司电话"),
                            QStringLiteral("开户银行"), QStringLiteral("开户行账号")};
    m_vecUserHeadings = {QStringLiteral("权限"),   QStringLiteral("公司名称"), QStringLiteral("部门"),
                         QStringLiteral("用户名"), QStringLiteral("手机号"),   QStringLiteral("邮箱")};
    const struct {
        CListCtrlCl* list;
        const QStringList& headings;
        int width;
    } lists[] = {{m_listCompanies, m_vecCompanyHeadings, 200}, {m_listUsers, m_vecUserHeadings, 60}};
    for (const auto& entry : lists) {
        entry.list->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
        ApplyAdminListMetrics(entry.list, g_dDpiScale);
        entry.list->DeleteAllItems();
        // Columns are removed from the front until none remain, so a repeated call starts from an
        // empty header.
        while (entry.list->GetColumnCount() > 0)
            entry.list->DeleteColumn(0);
        for (int i = 0; i < entry.headings.size(); ++i)
            entry.list->InsertColumn(i, entry.headings[i], LVCFMT_LEFT, entry.width);
    }
    // Clearing both vectors keeps RowUser from mapping a row into a stale list.
    m_vecUsers.clear();
    m_vecRowUser.clear();
    AutoFitColumns();
}

void CViewUserManage::AutoFitColumns()
{
    // The company name keeps its width.
    for (CListCtrlCl* list : {m_listCompanies, m_listUsers}) {
        list->setUpdatesEnabled(false);
        // The company list starts at column 1, the user list at column 0; updates are off while
        // fitting so each list repaints once.
        for (int column = list == m_listCompanies ? 1 : 0; column < list->GetColumnCount(); ++column)
            FitColumnToContents(list, column);
        list->setUpdatesEnabled(true);
    }
}

void CViewUserManage::RefreshUserList()
{
    InitLists();
    FillRoleFilter();
    ListCompanies();
    AutoFitColumns();
    // Columns are fitted once after the company list is filled, and again only if the query gave a
    // result.
    if (RunUserQuery(QString(), QString()))
        AutoFitColumns();
}

void CViewUserManage::SetRowTexts(const UserInfo& user)
{
    // Fills the scratch record that WriteUserRow reads; uid and org id are kept as text.
    m_strRowRole = user.userRole;
    m_strRowUid = QString::number(user.uid);
    m_strRowOrgId = QString::number(user.orgId);
    // A user whose company or department matches nothing shows an empty cell.
    m_strRowCompany = CompanyNameOf(user.orgId);
    m_strRowDepartment = DepartmentNameOf(user.depId);
    m_strRowName = user.name;
    m_strRowMobile = user.mobile;
    m_strRowEmail = user.email;
    m_vecRowQuota = user.quota;
}

bool CViewUserManage::RunUserQuery(const QString& role, const QString& name)
{
    // At most one page of users; no request at all without a company.
    auto users = WaitOffUi(this, [companies = CompanyIdList(), role, name] {
        QList<UserInfo> found;
        CUserRequests::GetUsers(companies, role, name, 1, kMaxUsers, found);
        return found;
    });
    // No result leaves the list, the loaded users and the selection as they were.
    if (!users)
        return false;
    m_vecUsers = std::move(*users);
    m_listUsers->DeleteAllItems();
    m_vecRowUser.clear();
    // A remembered row would now stand for another user.
    m_nSelRow = -1;
    for (int i = 0; i < m_vecUsers.size(); ++i) {
        UserInfo& user = m_vecUsers[i];
        SetRowTexts(user);
        // Names matched from the local company and department tables replace those in the loaded
        // record; an empty match keeps the server's value.
        if (!m_strRowDepartment.isEmpty())
            user.department = m_strRowDepartment;
        if (!m_strRowCompany.isEmpty())
            user.orgName = m_strRowCompany;
        // Example: loaded users admin, employee, finance give two rows and m_vecRowUser [0, 2], so
        // row 1 maps to m_vecUsers[2].
        if (WriteUserRow(true))
            m_vecRowUser.append(i);
    }
    return true;
}

bool CViewUserManage::WriteUserRow(bool bNewRow)
{
    // Employee rows are never written, neither new nor edited, and the caller gets false.
    if (m_strRowRole == UserRoleText(UserRole::Employee))
        return false;
    int row = m_nSelRow;
    // A new row goes at the end; otherwise the remembered selection is overwritten, and an
    // out-of-range selection such as -1 writes nothing.
    if (bNewRow)
        row = m_listUsers->InsertItem(m_listUsers->GetItemCount(), m_strRowRole);
    else if (row < 0 || row >= m_listUsers->GetItemCount())
        return false;
    const QString texts[] = {m_strRowRole, m_strRowCompany, m_strRowDepartment,
                             m_strRowName, m_strRowMobile,  m_strRowEmail};
    for (int column = 0; column < 6; ++column)
        m_listUsers->SetItemText(row, column, texts[column]);
    return true;
}

// Linear search in the loaded users; -1 when the uid is not among them.
int CViewUserManage::LoadedUserIndex(int uid) const
{
    for (int i = 0; i < m_vecUsers.size(); ++i)
        if (m_vecUsers[i].uid == uid)
            return i;
    return -1;
}

const UserInfo* CViewUserManage::RowUser(int row) const
{
    // Bounded by both the mapping and the list, so a row outside either gives null.
    if (row < 0 || row >= m_vecRowUser.size() || row >= m_listUsers->GetItemCount())
        return nullptr;
    return &m_vecUsers[m_vecRowUser[row]];
}

void CViewUserManage::OnBnClickedSearch()
{
    // Searches by name alone; the role combo's choice is not sent.
    RunUserQuery(QString(), m_editName->text());
}

void CViewUserManage::OnCbnSelchangeRole(int index)
{
    // A pick of "全部" sends an empty role, clearing the filter; the name edit is not sent.
    const QString text = m_comboRole->itemText(index);
    if (text.isEmpty())
        return;
    RunUserQuery(text == kAllRoles ? QString() : text, QString());
}

void CViewUserManage::OnNMClickUserList(int row)
{
    // Only remembers the row; RunUserQuery resets it to -1.
    m_nSelRow = row;
}

void CViewUserManage::LayoutControls()
{
    const QFontMetrics metrics = fontMetrics();
    // Sizes come from the page size, the DPI scale and font metrics; whether the user is an
    // employee is passed on to the layout.
    const UserManageLayout l = ComputeUserManageLayout(
        size(), g_dDpiScale, metrics.size(Qt::TextSingleLine, QStringLiteral("名称:")),
        metrics.horizontalAdvance(QStringLiteral("超级管理员权限#")),
        g_CurUser.userRole == UserRoleText(UserRole::Employee));
    m_frameCompanies->setGeometry(l.companyFrame);
    // The company buttons keep their old geometry when the layout does not place them.
    if (l.placeCompanyButtons) {
        m_buttons[IDC_ADD_COMPANY]->setGeometry(l.addCompany);
        m_buttons[IDC_MODIFY_COMPANY]->setGeometry(l.modifyCompany);
        m_buttons[IDC_DELETE_COMPANY]->setGeometry(l.deleteCompany);
    }
    m_listCompanies->setGeometry(l.companyList);
    m_frameUsers->setGeometry(l.userFrame);
    m_buttons[IDC_DOWNLOAD]->setGeometry(l.download);
    m_buttons[IDC_IMPORT]->setGeometry(l.import);
    m_buttons[IDC_ADD_USER]->setGeometry(l.addUser);
    m_buttons[IDC_MODIFY_USER]->setGeometry(l.modifyUser);
    m_buttons[IDC_DELETE_USER]->setGeometry(l.deleteUser);
    m_labelRole->setGeometry(l.roleLabel);
    m_comboRole->setGeometry(l.roleCombo);
    m_labelName->setGeometry(l.nameLabel);
    m_editName->setGeometry(l.nameEdit);
    m_buttons[IDC_SEARCH]->setGeometry(l.search);
    m_listUsers->setGeometry(l.userList);
    // Each entry in the role drop-down is made as tall as a button.
    m_comboRole->setStyleSheet(
        QStringLiteral("QComboBox QAbstractItemView::item { min-height: %1px; }").arg(l.buttonHeight));
    AutoFitColumns();
}

void CViewUserManage::resizeEvent(QResizeEvent* event)
{
    CSettingsPage::resizeEvent(event);
    LayoutControls();
}

void CViewUserManage::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+N would open nothing useful here; copy, paste and cut stay with the focused control.
    if (event->modifiers().testFlag(Qt::ControlModifier) && event->key() == Qt::Key_N) {
        event->accept();
        return;
    }
    // Other keys go on to the base, which swallows Enter and Esc.
    CSettingsPage::keyPressEvent(event);
}

void CViewUserManage::RefuseRight(const QString& text)
{
    ShowMessageBox(this, text, QMessageBox::Ok, QMessageBox::Critical);
}
