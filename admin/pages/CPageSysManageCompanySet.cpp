/*
 * Shows the organisation's companies from g_SystemSetting.vecCompany in a seven-column list, and
 * lets a role with the company right add, modify and delete them. List rows mirror the vector by
 * position. OnInitDialog fills rows in vector order, add appends to both, modify overwrites the
 * same index in both, and delete removes the same index from both, so a row number doubles as a
 * vector index. Each change to the vector is published with PublishSystemSetting before the list
 * row is written. Add and modify go through CDlgCompanySetCompanyAdd; delete first asks the cloud
 * off the UI thread and changes nothing locally unless that request succeeds.
 */
#include "admin/pages/CPageSysManageCompanySet.h"

#include "admin/users/AdminListMetrics.h"
#include "admin/users/CDlgCompanySetCompanyAdd.h"
#include "admin/users/OrgDirectory.h"
#include "cloud/CloudReply.h"
#include "cloud/UserInfo.h"
#include "cloud/requests/CSettingsRequests.h"
#include "core/Folders.h"
#include "core/RolePolicy.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/DialogControls.h"
#include "shell/controls/OffUiCall.h"

#include <QHeaderView>
#include <QPushButton>

namespace {

// Index of the last of the seven columns (0 to 6). Loops run up to and including it, and column 0
// is the zero-width column that holds the company's orgId.
constexpr int kLastColumn = 6;

} // namespace

CPageSysManageCompanySet::CPageSysManageCompanySet(QWidget* parent)
    : CSettingsPage(parent), m_listCompanies(new CListCtrlCl(this)),
      m_btnAdd(MakeIdButton(this, IDC_ADD, QStringLiteral("新增企业信息"))),
      m_btnModify(MakeIdButton(this, IDC_MODIFY, QStringLiteral("修改企业信息"))),
      m_btnDelete(MakeIdButton(this, IDC_DELETE, QStringLiteral("删除企业信息")))
{
    m_listCompanies->setObjectName(Id(IDC_LIST));
    // The template's own OK and Cancel stay hidden and do nothing.
    MakeIdButton(this, IDC_OK, QStringLiteral("确定"))->hide();
    MakeIdButton(this, IDC_CANCEL, QStringLiteral("取消"))->hide();
    connect(m_btnAdd, &QPushButton::clicked, this, &CPageSysManageCompanySet::OnBnClickedAdd);
    connect(m_btnModify, &QPushButton::clicked, this, &CPageSysManageCompanySet::OnBnClickedModify);
    connect(m_btnDelete, &QPushButton::clicked, this, &CPageSysManageCompanySet::OnBnClickedDelete);
    // Only the row is passed on; OnNMDblclkList checks it against the list and checks the role
    // again before opening the editor.
    connect(m_listCompanies, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { OnNMDblclkList(row); });
}

void CPageSysManageCompanySet::OnInitDialog()
{
    // Laid out first so the list has its real width before the columns are fitted at the end.
    LayoutControls();
    m_listCompanies->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    ApplyAdminListMetrics(m_listCompanies, g_dDpiScale);
    // Old rows and columns are dropped, so a second call rebuilds the list instead of stacking a
    // second set of columns.
    m_listCompanies->DeleteAllItems();
    while (m_listCompanies->GetColumnCount() > 0)
        m_listCompanies->DeleteColumn(0);
    // Column 0 has no heading and zero width: it keeps the orgId as text, which Modify and Delete
    // read back with toInt.
    const struct {
        const char* heading;
        int width;
    } columns[] = {{"", 0},           {"企业名称", 120}, {"纳税人识别号", 180}, {"公司地址", 120},
                   {"公司电话", 120}, {"开户银行", 120}, {"开户行账号", 120}};
    for (int i = 0; i <= kLastColumn; ++i)
        m_listCompanies->InsertColumn(i, QString::fromUtf8(columns[i].heading), LVCFMT_CENTER,
                                      columns[i].width);
    m_listCompanies->horizontalHeader()->setSectionResizeMode(kLastColumn, QHeaderView::Fixed);
    // The role is read once here; a change of role only shows in the buttons after another
    // OnInitDialog.
    const bool mayManage = RolePolicy(g_CurUser.userRole).CanManageCompanies();
    for (QPushButton* button : {m_btnAdd, m_btnModify, m_btnDelete})
        button->setVisible(mayManage);
    // Rows are appended in vector order, which sets up the row-equals-index rule that the handlers
    // rely on.
    for (const CompanyInfo& company : g_SystemSetting.vecCompany)
        WriteRow(m_listCompanies->InsertItem(m_listCompanies->GetItemCount(), QString()), company);
    // Kept for the add and modify dialogs and for the delete request.
    m_nSetId = OrganisationSetId();
    FitColumns();
}

// Writes every one of the seven cells of a row; the orgId goes in as decimal text in the hidden
// column.
void CPageSysManageCompanySet::WriteRow(int row, const CompanyInfo& company)
{
    const QString texts[] = {QString::number(company.orgId),
                             company.orgName,
                             company.dutyNo,
                             company.address,
                             company.mobile,
                             company.openingBank,
                             company.accountNo};
    for (int column = 0; column <= kLastColumn; ++column)
        m_listCompanies->SetItemText(row, column, texts[column]);
}

void CPageSysManageCompanySet::LayoutControls()
{
    // Example: a page 440 pixels high gives an inner height of 400, a button width of
    // 400*80*0.1/35 = 91 and a button height of 400*0.05 = 20. The three buttons then sit 20
    // pixels apart and the list starts 40 pixels below the top with a height of 360.
    const QRect r = rect().adjusted(20, 20, -20, -20);
    const int h = r.height();
    const int w = static_cast<int>(h * 80 * 0.1 / 35);
    const int bh = static_cast<int>(h * 0.05);
    m_btnAdd->setGeometry(r.left(), r.top(), w, bh);
    m_btnModify->setGeometry(r.left() + w + 20, r.top(), w, bh);
    m_btnDelete->setGeometry(r.left() + 2 * (w + 20), r.top(), w, bh);
    m_listCompanies->setGeometry(r.left(), r.top() + bh + 20, r.width(), r.height() - bh - 20);
}

void CPageSysManageCompanySet::FitColumns()
{
    // Repaints are held off while each column is fitted. Column 0 is skipped so the id column
    // keeps its zero width.
    m_listCompanies->setUpdatesEnabled(false);
    for (int column = 1; column < m_listCompanies->GetColumnCount(); ++column)
        FitColumnToContents(m_listCompanies, column);
    m_listCompanies->setUpdatesEnabled(true);
}

void CPageSysManageCompanySet::resizeEvent(QResizeEvent* event)
{
    CSettingsPage::resizeEvent(event);
    LayoutControls();
    // Resizes can arrive before OnInitDialog has made any columns; then only the layout is redone.
    if (m_listCompanies->GetColumnCount() > 0)
        FitColumns();
}

int CPageSysManageCompanySet::SelectedRow()
{
    const int row = m_listCompanies->GetSelectedItem();
    // Rejects both "nothing selected" (-1) and a row past the end of vecCompany, so the callers
    // can index the vector with the result.
    if (row < 0 || row >= g_SystemSetting.vecCompany.size()) {
        ShowMessageBox(this, QStringLiteral("请选择一条公司数据!"), QMessageBox::Ok, QMessageBox::NoIcon);
        return -1;
    }
    return row;
}

void CPageSysManageCompanySet::OnBnClickedAdd()
{
    // The dialog gets the set id; the company it returns is built with the same id.
    CDlgCompanySetCompanyAdd dialog(this);
    dialog.m_nSetId = m_nSetId;
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    const CompanyInfo company = dialog.EnteredCompany(m_nSetId);
    // Appended to the vector and, below, as the new last row, so row and index stay equal.
    g_SystemSetting.vecCompany.append(company);
    PublishSystemSetting();
    WriteRow(m_listCompanies->InsertItem(m_listCompanies->GetItemCount(), QString()), company);
}

void CPageSysManageCompanySet::OnBnClickedModify()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    CDlgCompanySetCompanyAdd dialog(this);
    // The dialog is seeded from the list cells rather than from the vector; the orgId comes from
    // the hidden column 0.
    dialog.m_strOrgName = m_listCompanies->GetItemText(row, 1);
    dialog.m_strDutyNo = m_listCompanies->GetItemText(row, 2);
    dialog.m_strAddress = m_listCompanies->GetItemText(row, 3);
    dialog.m_strMobile = m_listCompanies->GetItemText(row, 4);
    dialog.m_strOpeningBank = m_listCompanies->GetItemText(row, 5);
    dialog.m_strAccountNo = m_listCompanies->GetItemText(row, 6);
    dialog.m_nSetId = m_nSetId;
    dialog.m_nOrgId = m_listCompanies->GetItemText(row, 0).toInt();
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    const CompanyInfo company = dialog.EnteredCompany(m_nSetId);
    // The same index is overwritten in the vector and then in the list.
    g_SystemSetting.vecCompany[row] = company;
    PublishSystemSetting();
    WriteRow(row, company);
}

void CPageSysManageCompanySet::OnNMDblclkList(int row)
{
    // Follows the buttons' right, so a role without it opens no editor.
    if (row >= 0 && row < m_listCompanies->GetItemCount() &&
        RolePolicy(g_CurUser.userRole).CanManageCompanies())
        OnBnClickedModify();
}

void CPageSysManageCompanySet::OnBnClickedDelete()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    if (ShowMessageBox(this, QStringLiteral("确认是否进行删除操作!"), QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::NoIcon) != QMessageBox::Ok)
        return;
    const int orgId = m_listCompanies->GetItemText(row, 0).toInt();
    // The user id, orgId and set id are captured by value, so the request does not read the page
    // while it runs.
    const auto answer = WaitOffUi(this, [uid = g_CurUser.uid, orgId, setId = m_nSetId] {
        CloudReply reply;
        reply.code = CSettingsRequests::DelOrgSetups(reply.message, uid, orgId, setId);
        return reply;
    });
    // With no answer the page returns and leaves the vector and the list as they were.
    if (!answer)
        return;
    if (!answer->Succeeded())
        return void(ShowMessageBox(this, answer->message, QMessageBox::Ok, QMessageBox::Critical));
    // The company by its id: the list may have changed while the request ran.
    const int index = CompanyIndexOf(orgId);
    if (index < 0)
        return;
    // The vector entry and the list row share the index, so both lose the same company.
    g_SystemSetting.vecCompany.removeAt(index);
    PublishSystemSetting();
    m_listCompanies->DeleteItem(index);
}
