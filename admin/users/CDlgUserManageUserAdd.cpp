/*
 * A dialog that adds or modifies one user. The constructor makes the controls and connects their
 * signals. OnInitDialog runs once, from DoModal or the first show, and fetches quota keys and the
 * initial company's departments off the UI thread. It then fills the quota list, the roles the
 * role policy offers, and the companies, departments and preset texts. Choosing another company
 * refetches its departments, and double-clicking a limit cell opens an inline edit committed when
 * editing finishes. OK refuses bad entries, may demand confirmation of a super administrator's new
 * mobile, and copies the entries into the public fields. In add mode it then sends the user; in
 * modify mode it accepts at once.
 */
#include "admin/users/CDlgUserManageUserAdd.h"

#include "admin/pages/CSettingsPage.h"
#include "admin/users/AdminListMetrics.h"
#include "admin/users/EntryRules.h"
#include "admin/users/OrgDirectory.h"
#include "cloud/CloudReply.h"
#include "cloud/requests/CRegistrationRequests.h"
#include "cloud/requests/CUserRequests.h"
#include "core/Folders.h"
#include "core/RolePolicy.h"
#include "core/TextUtils.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/ScreenHooks.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/DialogControls.h"
#include "shell/controls/OffUiCall.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The same text creates the second column and identifies it in OnNMDblclkQuota, so both uses must
// stay equal.
const QString kLimitHeading = QStringLiteral("上限额度");

QStringList DepartmentNames(const QList<DepartmentInfo>& departments)
{
    QStringList names;
    for (const DepartmentInfo& department : departments)
        names << department.department;
    return names;
}

QString WithoutBlanks(QString text)
{
    // Only ASCII spaces go: "a b" becomes "ab" while tabs stay. Checks and collected values both
    // use it, so stored names and departments carry no spaces.
    return text.remove(QLatin1Char(' '));
}

QComboBox* MakeCombo(QWidget* parent, int id, bool editable)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::number(id));
    // Only the department combo is editable, so a department not in the list can be typed.
    combo->setEditable(editable);
    return combo;
}

QLineEdit* MakeEdit(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    return edit;
}

} // namespace

CDlgUserManageUserAdd::CDlgUserManageUserAdd(QWidget* parent)
    : QDialog(parent), m_comboRole(MakeCombo(this, IDC_ROLE, false)),
      m_comboCompany(MakeCombo(this, IDC_COMPANY, false)),
      m_comboDepartment(MakeCombo(this, IDC_DEPARTMENT, true)), m_editName(MakeEdit(this, IDC_NAME)),
      m_editMobile(MakeEdit(this, IDC_MOBILE)), m_editEmail(MakeEdit(this, IDC_EMAIL)),
      m_pPrompt(MakeRedLine(this, IDC_PROMPT)), m_listQuota(new CListCtrlCl(this)),
      m_editQuota(MakeEdit(this, IDC_QUOTA_EDIT)), m_btnOk(MakeIdButton(this, IDC_OK, QStringLiteral("确定")))
{
    setWindowTitle(QStringLiteral("新增用户"));
    FillWhite(this);
    m_pPrompt->setAlignment(Qt::AlignCenter);
    m_listQuota->setObjectName(QString::number(IDC_QUOTA));
    // Only integers from 0 to 999999999 can be typed into the cell editor.
    m_editQuota->setValidator(new QIntValidator(0, 999999999, m_editQuota));
    m_editQuota->hide();
    QPushButton* cancel = MakeIdButton(this, IDC_CANCEL, QStringLiteral("取消"));
    connect(m_btnOk, &QPushButton::clicked, this, &CDlgUserManageUserAdd::OnBnClickedOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires on the user's choice only, so setCurrentIndex in FillCompanies does not
    // trigger a department fetch.
    connect(m_comboCompany, &QComboBox::activated, this, &CDlgUserManageUserAdd::OnCbnSelchangeCompany);
    connect(m_listQuota, &QTableWidget::cellDoubleClicked, this, &CDlgUserManageUserAdd::OnNMDblclkQuota);
    connect(m_editQuota, &QLineEdit::editingFinished, this, &CDlgUserManageUserAdd::OnEnKillfocusQuotaEdit);

    auto* group = new QGroupBox(QStringLiteral("用户基本信息"), this);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("用户权限:"), m_comboRole);
    form->addRow(QStringLiteral("公司名称:"), m_comboCompany);
    form->addRow(QStringLiteral("部    门:"), m_comboDepartment);
    form->addRow(QStringLiteral("姓    名:"), m_editName);
    form->addRow(QStringLiteral("手 机 号:"), m_editMobile);
    form->addRow(QStringLiteral("邮    箱:"), m_editEmail);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_listQuota);
    layout->addWidget(m_pPrompt);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

int CDlgUserManageUserAdd::DoModal()
{
    // When the wait ended early the dialog never runs and reports Rejected.
    if (!OnInitDialog())
        return QDialog::Rejected;
    return exec();
}

void CDlgUserManageUserAdd::showEvent(QShowEvent* event)
{
    OnInitDialog();
    QDialog::showEvent(event);
}

QString CDlgUserManageUserAdd::PromptText() const
{
    return m_pPrompt->text();
}

int CDlgUserManageUserAdd::InitialCompany() const
{
    const QList<CompanyInfo>& companies = g_SystemSetting.vecCompany;
    int selected = companies.isEmpty() ? -1 : 0;
    // The last company with the stored orgId wins; with none matching it is the first. For
    // example, m_strOrgId "1002" among orgIds 1001, 1002 gives 1.
    for (int i = 0; i < companies.size(); ++i)
        if (companies[i].orgId == m_strOrgId.toInt())
            selected = i;
    return selected;
}

bool CDlgUserManageUserAdd::OnInitDialog()
{
    if (m_bInitialised)
        return true;
    m_bInitialised = true;
    // The quota keys, then the departments of the user's company (none without a company).
    const int company = InitialCompany();
    struct Lists {
        QStringList quotaKeys;
        QList<DepartmentInfo> departments;
    };
    const auto lists =
        WaitOffUi(this, [orgId = g_CurUser.orgId,
                         departmentsOf = company < 0 ? -1 : g_SystemSetting.vecCompany[company].orgId] {
            Lists fetched;
            QString message;
            // A failed quota fetch leaves no keys and thus an empty quota list. The return code of
            // the department query is not checked.
            if (CUserRequests::GetQuotakey(orgId, fetched.quotaKeys, message) != 0)
                fetched.quotaKeys.clear();
            if (departmentsOf >= 0)
                CRegistrationRequests::QueryDepartments(fetched.departments, departmentsOf);
            return fetched;
        });
    // m_bInitialised is already set, so a later call returns true without filling anything.
    if (!lists)
        return false;
    m_comboRole->clear();
    // This edition never shows the quota list; its values still travel through it unchanged.
    m_listQuota->hide();
    // SetUpQuotaList removes any columns before adding its two, so it can run on a filled list.
    SetUpQuotaList();
    FillQuotaList(lists->quotaKeys);
    FillRoles();
    FillCompanies(company, lists->departments);
    m_editName->setText(m_strName);
    m_editMobile->setText(m_strMobile);
    m_editEmail->setText(m_strEmail);
    return true;
}

void CDlgUserManageUserAdd::SetUpQuotaList()
{
    m_listQuota->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT);
    m_listQuota->m_Header.m_nRed = 30;
    m_listQuota->m_Header.m_nGreen = 144;
    m_listQuota->m_Header.m_nBlue = 255;
    m_listQuota->m_Header.m_nGradient = 5;
    ApplyAdminListMetrics(m_listQuota, g_dDpiScale);
    while (m_listQuota->GetColumnCount() > 0)
        m_listQuota->DeleteColumn(0);
    m_listQuota->InsertColumn(0, QStringLiteral("费用科目"), LVCFMT_LEFT, 100);
    m_listQuota->InsertColumn(1, kLimitHeading, LVCFMT_LEFT, 100);
}

void CDlgUserManageUserAdd::FillQuotaList(const QStringList& keys)
{
    // One row per offered key, in the order received. The value is that of the first m_vecQuota
    // entry with that key, else empty; entries whose key is not offered do not reach the list, and
    // so are not in the quota CollectRecord builds.
    for (const QString& key : keys) {
        QString value;
        for (const UserQuotaItem& item : m_vecQuota)
            if (item.key == key) {
                value = item.value;
                break;
            }
        const int row = m_listQuota->InsertItem(m_listQuota->GetItemCount(), key);
        m_listQuota->SetItemText(row, 1, value);
    }
    // Fitted after the rows exist, so the widths cover the values too.
    for (int column = 0; column < 2; ++column)
        FitColumnToContents(m_listQuota, column);
}

void CDlgUserManageUserAdd::FillRoles()
{
    // Any non-zero m_bAddMode means add.
    const bool addMode = m_bAddMode != 0;
    // An empty m_strUid reads as 0.
    const bool self = m_strUid.toInt() == g_CurUser.uid;
    const UserEntryRights rights =
        RolePolicy(g_CurUser.userRole).UserEntry(addMode, ParseUserRole(m_strRole), self);
    m_comboRole->addItems(rights.offeredRoles);
    // Add mode preselects the first offered role, modify mode the user's own. A role not offered
    // gives index -1, which FirstRefusal refuses.
    m_comboRole->setCurrentIndex(addMode ? (rights.offeredRoles.isEmpty() ? -1 : 0)
                                         : static_cast<int>(rights.offeredRoles.indexOf(m_strRole)));
    if (!addMode)
        setWindowTitle(QStringLiteral("修改用户"));
    m_comboRole->setEnabled(!rights.roleListDisabled);
    m_listQuota->setEnabled(!rights.quotaListDisabled);
    // detailsDisabled also disables OK, leaving only cancel.
    for (QWidget* w : std::initializer_list<QWidget*>{m_comboCompany, m_comboDepartment, m_editName,
                                                      m_editMobile, m_editEmail, m_btnOk})
        w->setEnabled(!rights.detailsDisabled);
}

void CDlgUserManageUserAdd::FillCompanies(int selected, const QList<DepartmentInfo>& departments)
{
    for (const CompanyInfo& company : g_SystemSetting.vecCompany)
        m_comboCompany->addItem(company.orgName);
    m_comboCompany->setCurrentIndex(selected);
    // Without a company there is no orgId to ask for departments.
    if (selected < 0)
        return;
    // These departments were fetched for the same selected company in OnInitDialog.
    FillDepartments(DepartmentNames(departments), m_strDepartment);
}

void CDlgUserManageUserAdd::FillDepartments(const QStringList& names, const QString& wanted)
{
    m_comboDepartment->clear();
    m_comboDepartment->addItems(names);
    // With duplicates the last match wins; an empty or unknown wanted name falls back to the first
    // entry, or -1 when there is none.
    const int found = static_cast<int>(names.lastIndexOf(wanted));
    m_comboDepartment->setCurrentIndex(found >= 0 ? found : (names.isEmpty() ? -1 : 0));
}

void CDlgUserManageUserAdd::OnCbnSelchangeCompany(int index)
{
    // activated can carry -1, and the settings list may differ from the combo's entries.
    if (index < 0 || index >= g_SystemSetting.vecCompany.size())
        return;
    const auto departments = WaitOffUi(this, [orgId = g_SystemSetting.vecCompany[index].orgId] {
        return CUserRequests::GetDepartments(orgId);
    });
    // When the wait ended early the previous departments stay.
    if (departments)
        FillDepartments(DepartmentNames(*departments), QString());
}

void CDlgUserManageUserAdd::OnNMDblclkQuota(int row, int column)
{
    m_nEditRow = row;
    m_nEditColumn = column;
    // Only the limit column, identified by its heading text, can be edited; the row and column are
    // remembered even when the click is refused.
    if (row < 0 || column < 0 || row >= m_listQuota->GetItemCount() ||
        m_listQuota->GetHeaderCtrl()->m_arrCaptions.value(column) != kLimitHeading)
        return;
    QRect cell = m_listQuota->GetSubItemRect(row, column);
    // Without a vertical scroll bar the editor is narrowed by 8% of the cell width, so a 100-pixel
    // cell loses 8 pixels on the right.
    if (!m_listQuota->verticalScrollBar()->isVisible())
        cell.setRight(cell.right() - static_cast<int>(cell.width() * 0.08));
    // The cell rectangle is in viewport coordinates, so it is moved into the dialog's, with the
    // dialog's rectangle passed as well.
    const QPoint origin = m_listQuota->viewport()->mapTo(this, QPoint(0, 0));
    m_listQuota->BeginCellEdit(row, column, cell.translated(origin), rect(), m_editQuota);
}

void CDlgUserManageUserAdd::OnEnKillfocusQuotaEdit()
{
    // Writes into the remembered cell; the edit is hidden in every case.
    if (m_nEditRow >= 0 && m_nEditColumn >= 0)
        m_listQuota->SetItemText(m_nEditRow, m_nEditColumn, m_editQuota->text());
    m_editQuota->hide();
}

QString CDlgUserManageUserAdd::FirstRefusal() const
{
    // Order matters: role, company, department, name, then mobile and e-mail formats. The name
    // length comes last, so a missing mobile is reported before a short name.
    if (m_comboRole->currentIndex() < 0 || m_comboRole->currentText().isEmpty())
        return QStringLiteral("请选择权限类型！");
    if (m_comboCompany->currentText().isEmpty())
        return QStringLiteral("请填写公司名称！");
    if (WithoutBlanks(m_comboDepartment->currentText()).isEmpty())
        return QStringLiteral("请填写部门名称！");
    const QString name = WithoutBlanks(m_editName->text());
    if (name.isEmpty())
        return QStringLiteral("请填写用户姓名！");
    const QString mobile = m_editMobile->text();
    if (mobile.isEmpty())
        return QStringLiteral("请填写手机号码！");
    if (QString message; !CheckMobileNumber(mobile, message))
        return message;
    const QString email = m_editEmail->text();
    if (!email.isEmpty() && !IsValidUserEmail(email))
        return QStringLiteral("邮箱格式不正确!");
    // Length counts characters after removing spaces: "a b" becomes "ab" and passes with 2.
    if (name.size() < 2)
        return QStringLiteral("用户名不得少于2位");
    if (name.size() > 24)
        return QStringLiteral("用户名最长不得超过24位");
    return {};
}

UserInfo CDlgUserManageUserAdd::CollectRecord()
{
    UserInfo user;
    // Each chained assignment fills both the record and the public field the caller reads, even if
    // sending fails later.
    user.userRole = m_strRole = m_comboRole->currentText();
    user.department = m_strDepartment = WithoutBlanks(m_comboDepartment->currentText());
    user.name = m_strName = WithoutBlanks(m_editName->text());
    user.mobile = m_strMobile = m_editMobile->text();
    user.email = m_strEmail = m_editEmail->text();
    m_strCompany = m_comboCompany->currentText();
    user.orgName = m_strCompany;
    // No break: the last company with that name supplies the orgId. If none matches, m_strOrgId
    // keeps its old value.
    for (const CompanyInfo& company : g_SystemSetting.vecCompany)
        if (company.orgName == m_strCompany) {
            user.orgId = company.orgId;
            m_strOrgId = QString::number(company.orgId);
        }
    // The quota is read back from the list, hidden or not, so values pass through unchanged unless
    // a cell was edited.
    for (int row = 0; row < m_listQuota->GetItemCount(); ++row)
        user.quota.append(UserQuotaItem{m_listQuota->GetItemText(row, 0), m_listQuota->GetItemText(row, 1)});
    return user;
}

void CDlgUserManageUserAdd::OnBnClickedOK()
{
    m_pPrompt->clear();
    if (const QString refusal = FirstRefusal(); !refusal.isEmpty())
        return m_pPrompt->setText(refusal);
    const QString mobile = m_editMobile->text();
    // Only in modify mode, with the super administrator role chosen and a changed mobile, must the
    // change be confirmed; declining leaves the dialog open and nothing collected.
    if (m_bAddMode == 0 && m_comboRole->currentText() == UserRoleText(UserRole::SuperAdministrator) &&
        mobile != m_strOldMobile && !ConfirmMobileChange(this, kSuperMobilePrompt, m_strOldMobile, mobile))
        return;
    const UserInfo user = CollectRecord();
    // Modify mode sends nothing itself; the caller reads the public fields after accept.
    if (m_bAddMode != 0)
        return SendNewUser(user);
    m_vecQuota = user.quota;
    accept();
}

void CDlgUserManageUserAdd::SendNewUser(const UserInfo& user)
{
    struct Answer {
        CloudReply reply;
        AddUserResult result;
    };
    // The record is copied into the lambda, so the off-UI call owns its own copy.
    const auto answer = WaitOffUi(this, [user] {
        Answer a;
        a.reply.code = CUserRequests::AddUser({user}, a.result, a.reply.message);
        return a;
    });
    if (!answer)
        return;
    if (!answer->reply.Succeeded())
        return m_pPrompt->setText(answer->reply.message);
    // The call succeeded but reported per-user errors, and the first is shown. An unknown
    // department then triggers a refetch of every company's departments, whose result is not
    // checked.
    if (!answer->result.errorInfo.isEmpty()) {
        m_pPrompt->setText(answer->result.errorInfo.first());
        if (!IsKnownDepartment(user.department))
            RefetchDepartments(this);
        return;
    }
    m_vecQuota = user.quota;
    accept();
}
