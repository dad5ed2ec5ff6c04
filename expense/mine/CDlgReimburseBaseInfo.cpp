#include "expense/mine/CDlgReimburseBaseInfo.h"

#include "cloud/CHttpsCommon.h"
#include "core/CodeTables.h"
#include "core/widgets/MessageBox.h"
#include "expense/mine/ReimbLabel.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTravelKind = QStringLiteral("差旅费报销单");
const QString kExpenseKind = QStringLiteral("费用报销单");

QComboBox* MakeList(QWidget* parent, int id)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::number(id));
    list->setMinimumWidth(180);
    return list;
}

QLabel* MakeStatic(QWidget* parent, int id)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::number(id));
    return label;
}

// A group box of "caption :" rows.
QGroupBox* Group(QWidget* parent, const QString& title, const QList<QPair<QString, QWidget*>>& rows)
{
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(new QLabel(rows[i].first + QStringLiteral(" :"), box), i, 0, Qt::AlignRight);
        grid->addWidget(rows[i].second, i, 1);
    }
    return box;
}

template <typename T, typename Key> const T* FindByText(const QList<T>& list, const QString& text, Key key)
{
    for (const T& item : list)
        if (key(item) == text)
            return &item;
    return nullptr;
}

} // namespace

CDlgReimburseBaseInfo::CDlgReimburseBaseInfo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgReimburseBaseInfo"));
    setWindowTitle(QStringLiteral("创建报销单"));
    BuildControls();
}

void CDlgReimburseBaseInfo::BuildControls()
{
    m_lblInputCompany = MakeStatic(this, IDC_INPUT_COMPANY);
    m_lblInputDepartment = MakeStatic(this, IDC_INPUT_DEPARTMENT);
    m_lblInputName = MakeStatic(this, IDC_INPUT_NAME);
    m_cbCompany = MakeList(this, IDC_COMPANY);
    m_cbDepartment = MakeList(this, IDC_DEPARTMENT);
    m_cbClaimant = MakeList(this, IDC_CLAIMANT);
    m_cbKind = MakeList(this, IDC_KIND);
    m_cbMonth = MakeList(this, IDC_MONTH);
    m_editLabel = new QLineEdit(this);
    m_editLabel->setObjectName(QString::number(IDC_LABEL));
    m_editLabel->installEventFilter(this);
    m_lblExists = new QLabel(QStringLiteral("* 已存在"), this);
    m_lblExists->setObjectName(QString::number(IDC_EXISTS));
    m_lblExists->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); background: transparent;"));
    m_lblExists->hide();

    auto* labelRow = new QWidget(this);
    auto* labelLayout = new QHBoxLayout(labelRow);
    labelLayout->setContentsMargins(0, 0, 0, 0);
    labelLayout->addWidget(m_editLabel, 1);
    labelLayout->addWidget(m_lblExists);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QString::number(IDOK_BUTTON));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QString::number(IDCANCEL_BUTTON));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Group(this, QStringLiteral("录入人"),
                            {{QStringLiteral("公司"), m_lblInputCompany},
                             {QStringLiteral("部门"), m_lblInputDepartment},
                             {QStringLiteral("姓名"), m_lblInputName}}));
    layout->addWidget(Group(this, QStringLiteral("报销人"),
                            {{QStringLiteral("公司"), m_cbCompany},
                             {QStringLiteral("部门"), m_cbDepartment},
                             {QStringLiteral("姓名"), m_cbClaimant}}));
    layout->addWidget(Group(this, QStringLiteral("报销单信息"),
                            {{QStringLiteral("报销单类型"), m_cbKind},
                             {QStringLiteral("报销单月份"), m_cbMonth},
                             {QStringLiteral("报销单名称"), labelRow}}));
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &CDlgReimburseBaseInfo::OnBnClickedOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cbCompany, &QComboBox::activated, this, &CDlgReimburseBaseInfo::OnCbnSelchangeCompany);
    connect(m_cbDepartment, &QComboBox::activated, this, &CDlgReimburseBaseInfo::OnCbnSelchangeDepartment);
    connect(m_cbClaimant, &QComboBox::activated, this, &CDlgReimburseBaseInfo::OnCbnSelchangeClaimantOrType);
    connect(m_cbKind, &QComboBox::activated, this, &CDlgReimburseBaseInfo::OnCbnSelchangeClaimantOrType);
    connect(m_cbMonth, &QComboBox::activated, this, &CDlgReimburseBaseInfo::OnCbnSelchangeMonth);
}

bool CDlgReimburseBaseInfo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editLabel && event->type() == QEvent::FocusIn)
        m_lblExists->hide();
    return QDialog::eventFilter(watched, event);
}

int CDlgReimburseBaseInfo::Run()
{
    OnInitDialog();
    return exec();
}

void CDlgReimburseBaseInfo::OnInitDialog()
{
    m_firstCompany.clear();
    m_firstDepartment.clear();
    m_firstClaimant.clear();
    m_firstKind.clear();
    m_lblExists->hide();
    setWindowTitle(m_nMode != 0 ? QStringLiteral("修改报销单") : QStringLiteral("创建报销单"));
    m_lblInputName->setText(g_CurUser.name);
    FillCompanies();
    FillDepartments(m_company.orgId, m_department.department);
    FillClaimants(m_company.orgId, m_department.depId, m_claimant.name);
    m_firstClaimant = m_cbClaimant->currentText();

    m_cbKind->clear();
    m_cbKind->addItems({kTravelKind, kExpenseKind});
    m_cbKind->setCurrentIndex(m_strKind == kTravelKind ? 0 : 1);
    m_firstKind = m_strKind;

    m_cbMonth->clear();
    for (int month = 1; month <= 12; ++month)
        m_cbMonth->addItem(QStringLiteral("%1月").arg(month));
    if (m_nMode == 0)
        m_cbMonth->setCurrentIndex(QDate::currentDate().month() - 1);
    else // a form from search results carries no month: none is chosen for it
        m_cbMonth->setCurrentIndex(m_cbMonth->findText(m_strBillTime.mid(5) + QStringLiteral("月")));

    if (m_nMode == 0)
        MakeLabel();
    else
        m_editLabel->setText(m_strLabel);
}

void CDlgReimburseBaseInfo::FillCompanies()
{
    CHttpsCommon::GetOrganizations(m_companies, g_CurUser.orgId);
    const QString wanted = m_company.orgName;
    m_cbCompany->clear();
    int chosen = -1;
    for (const CompanyInfo& company : m_companies) {
        if (company.orgId == g_CurUser.orgId) {
            g_CurUser.orgName = company.orgName;
            m_lblInputCompany->setText(company.orgName);
        }
        m_cbCompany->addItem(company.orgName);
        if (company.orgName == wanted)
            chosen = m_cbCompany->count() - 1;
    }
    if (chosen < 0 && !m_companies.isEmpty())
        chosen = 0;
    if (chosen >= 0) {
        m_cbCompany->setCurrentIndex(chosen);
        m_company.orgId = m_companies[chosen].orgId;
        m_firstCompany = m_companies[chosen].orgName;
    }
}

void CDlgReimburseBaseInfo::FillDepartments(int orgId, const QString& given)
{
    CHttpsCommon::QueryDepartments(m_departments, orgId);
    // The sign-in answer may name no department: an empty one is the signed-in user's own.
    QString wanted = given;
    for (const DepartmentInfo& department : m_departments)
        if (wanted.isEmpty() && department.depId == g_CurUser.depId)
            wanted = department.department;
    m_cbDepartment->clear();
    for (const DepartmentInfo& department : m_departments) {
        if (department.depId == g_CurUser.depId) {
            g_CurUser.department = department.department;
            m_lblInputDepartment->setText(department.department);
        }
        m_cbDepartment->addItem(department.department);
        if (department.department == wanted) {
            m_cbDepartment->setCurrentIndex(m_cbDepartment->count() - 1);
            m_department.depId = department.depId;
            m_firstDepartment = department.department;
        }
    }
    if (m_firstDepartment.isEmpty())
        m_cbDepartment->setCurrentIndex(-1);
}

void CDlgReimburseBaseInfo::FillClaimants(int orgId, int depId, const QString& wanted)
{
    m_claimants.clear();
    m_cbClaimant->clear();
    CHttpsCommon::GetReimUsers(m_claimants, orgId, depId);
    int chosen = -1;
    for (const UserInfo& user : m_claimants) {
        m_cbClaimant->addItem(user.name);
        if (user.name == wanted)
            chosen = m_cbClaimant->count() - 1;
    }
    m_cbClaimant->setCurrentIndex(wanted.isNull() ? (m_claimants.isEmpty() ? -1 : 0) : chosen);
}

int CDlgReimburseBaseInfo::SelectedOrgId() const
{
    const CompanyInfo* company =
        FindByText(m_companies, m_cbCompany->currentText(), [](const CompanyInfo& c) { return c.orgName; });
    return company ? company->orgId : 0;
}

int CDlgReimburseBaseInfo::SelectedDepId() const
{
    const DepartmentInfo* department = FindByText(m_departments, m_cbDepartment->currentText(),
                                                  [](const DepartmentInfo& d) { return d.department; });
    return department ? department->depId : 0;
}

void CDlgReimburseBaseInfo::OnCbnSelchangeCompany()
{
    if (m_cbCompany->currentIndex() < 0)
        return;
    const int orgId = SelectedOrgId();
    CHttpsCommon::QueryDepartments(m_departments, orgId);
    m_cbDepartment->clear();
    for (const DepartmentInfo& department : m_departments)
        m_cbDepartment->addItem(department.department);
    if (m_departments.isEmpty())
        return;
    m_cbDepartment->setCurrentIndex(0);
    FillClaimants(orgId, SelectedDepId(), QString());
}

void CDlgReimburseBaseInfo::OnCbnSelchangeDepartment()
{
    FillClaimants(SelectedOrgId(), SelectedDepId(), QString());
    if (!m_cbClaimant->currentText().isEmpty())
        MakeLabel();
}

void CDlgReimburseBaseInfo::OnCbnSelchangeClaimantOrType()
{
    MakeLabel();
}

QString CDlgReimburseBaseInfo::FormYear() const
{
    if (m_nMode == 0)
        return QString::number(QDate::currentDate().year());
    const QString source = !m_strBillTime.isEmpty() ? m_strBillTime : m_strCreateTime;
    return source.section(QLatin1Char('-'), 0, 0);
}

void CDlgReimburseBaseInfo::OnCbnSelchangeMonth()
{
    const QString month = m_cbMonth->currentText().chopped(1);
    m_existing.clear();
    CHttpsCommon::GetMyBill(g_CurUser.uid, FormYear(), month, m_existing);
    MakeLabel();
}

void CDlgReimburseBaseInfo::MakeLabel()
{
    m_editLabel->setText(MakeReimbLabel(m_cbClaimant->currentText(), m_cbMonth->currentText(),
                                        m_cbKind->currentText(), m_existing));
}

bool CDlgReimburseBaseInfo::Refuse(bool exists, const QString& text)
{
    if (exists)
        m_lblExists->show();
    else
        ShowMessageBox(this, text, QMessageBox::Ok, QMessageBox::Critical);
    return false;
}

void CDlgReimburseBaseInfo::OnBnClickedOk()
{
    if (m_cbClaimant->currentIndex() < 0) {
        Refuse(false, QStringLiteral("报销人不能为空！"));
        return;
    }
    if (m_cbCompany->currentIndex() < 0 || m_cbDepartment->currentIndex() < 0)
        return;
    if (m_cbMonth->currentIndex() < 0) {
        Refuse(false, QStringLiteral("请选择报销单月份！"));
        return;
    }
    if (const CompanyInfo* company = FindByText(m_companies, m_cbCompany->currentText(),
                                                [](const CompanyInfo& c) { return c.orgName; }))
        m_company = *company;
    if (const DepartmentInfo* department = FindByText(m_departments, m_cbDepartment->currentText(),
                                                      [](const DepartmentInfo& d) { return d.department; }))
        m_department = *department;
    if (const UserInfo* claimant =
            FindByText(m_claimants, m_cbClaimant->currentText(), [](const UserInfo& u) { return u.name; }))
        m_claimant = *claimant;
    const QString kind = m_cbKind->currentText();
    const int kindValue = m_cbKind->currentIndex() + 1;

    const QString typed = m_editLabel->text();
    const auto taken = [this](const QString& label) {
        return std::any_of(m_existing.begin(), m_existing.end(),
                           [&label](const ReimbBillRecord& form) { return form.billName == label; });
    };
    if ((m_nMode != 0 && typed == m_strLabel) || (m_nMode == 0 && taken(typed))) {
        Refuse(true);
        return;
    }
    QString label = typed;
    label.remove(QLatin1Char(' '));
    if (label.isEmpty()) {
        Refuse(false, QStringLiteral("报销单名称不能为空！"));
        return;
    }
    if (taken(label)) {
        Refuse(true);
        return;
    }
    const QString year = FormYear();
    const QString month = m_cbMonth->currentText().chopped(1);
    m_strTimeNode = year + QLatin1Char('-') + month;

    int result = 0;
    if (m_nMode == 0) {
        result = CHttpsCommon::CreateBill(m_claimant.uid, m_claimant.name, m_company.orgId,
                                          m_department.department, g_CurUser.uid, g_CurUser.name, label,
                                          kindValue, year, month, m_nBid);
    } else {
        const bool same = m_cbCompany->currentText() == m_firstCompany &&
                          m_cbDepartment->currentText() == m_firstDepartment &&
                          m_cbClaimant->currentText() == m_firstClaimant && kind == m_firstKind;
        result =
            CHttpsCommon::JumpBill(m_nBid, m_claimant.uid, m_claimant.name, m_department.department, label,
                                   kindValue, same ? QString() : m_strInvIds, year, month, same ? 0 : 1);
    }
    if (result != 0) {
        ShowMessageBox(this, GetServerErrorText(result), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    accept();
}

bool CDlgReimburseBaseInfo::ExistsShown() const
{
    return !m_lblExists->isHidden();
}
