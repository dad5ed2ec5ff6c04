/*
 * A dialog that collects the basic information of a new or edited reimbursement form and sends it
 * to the server. That information is the claimant's company, department and name, the form kind,
 * the month and a label. Run first calls OnInitDialog, which fetches companies, departments and
 * claimants in one wait off the UI thread, fills the combo boxes and preselects them from
 * m_company, m_department and m_claimant. Only then is the dialog shown. A company change
 * refetches departments and claimants, a department change refetches claimants, and a month change
 * refetches that month's forms; m_existing is used both to make and to check labels. OK validates
 * the choices, then calls CreateBill (mode 0) or JumpBill off the UI thread, storing m_nBid and
 * accepting on result 0.
 */
#include "expense/mine/CDlgReimburseBaseInfo.h"

#include "cloud/CHttpsCommon.h"
#include "core/CodeTables.h"
#include "core/widgets/MessageBox.h"
#include "expense/mine/ReimbFetch.h"
#include "expense/mine/ReimbLabel.h"
#include "shell/controls/OffUiCall.h"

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

// Each control's object name is its numeric id as text.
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
    // Column 0 holds the right-aligned caption with " :" appended, column 1 the control.
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(new QLabel(rows[i].first + QStringLiteral(" :"), box), i, 0, Qt::AlignRight);
        grid->addWidget(rows[i].second, i, 1);
    }
    return box;
}

// The company the dialog opens with: the last one named as given, else the first.
int ChosenCompany(const QList<CompanyInfo>& companies, const QString& wanted)
{
    // An empty list gives -1. With duplicate names the last match wins, and with no match the
    // first company is chosen.
    int chosen = companies.isEmpty() ? -1 : 0;
    for (int i = 0; i < companies.size(); ++i)
        if (companies[i].orgName == wanted)
            chosen = i;
    return chosen;
}

// The department the dialog opens with: the last one named as given; with none given (the
// sign-in answer may name none) the signed-in user's own. -1 when none matches.
int ChosenDepartment(const QList<DepartmentInfo>& departments, const QString& given, int userDepId)
{
    // With an empty given name, the wanted name becomes the name of the department whose depId is
    // the user's, the last such if several. Departments are then matched by name, so with
    // duplicate names the last index wins.
    QString wanted = given;
    for (const DepartmentInfo& department : departments)
        if (wanted.isEmpty() && department.depId == userDepId)
            wanted = department.department;
    int chosen = -1;
    for (int i = 0; i < departments.size(); ++i)
        if (departments[i].department == wanted)
            chosen = i;
    return chosen;
}

// What the dialog opens with, fetched in one wait off the UI thread: each list depends on the
// choice the one before it gives.
struct OpeningLists {
    QList<CompanyInfo> companies;
    QList<DepartmentInfo> departments;
    QList<UserInfo> claimants;
};

struct OpeningChoice {
    int userOrgId = 0, userDepId = 0;
    QString company, department;
    int orgId = 0, depId = 0; // used when no company or department matches
};

// Runs off the UI thread, so it touches only its copied choice and local lists. A company or
// department that is not found falls back to the ids in choice, so the later queries still get an
// id.
OpeningLists FetchOpeningLists(const OpeningChoice& choice)
{
    OpeningLists lists;
    CHttpsCommon::GetOrganizations(lists.companies, choice.userOrgId);
    const int company = ChosenCompany(lists.companies, choice.company);
    const int orgId = company >= 0 ? lists.companies[company].orgId : choice.orgId;
    CHttpsCommon::QueryDepartments(lists.departments, orgId);
    const int department = ChosenDepartment(lists.departments, choice.department, choice.userDepId);
    const int depId = department >= 0 ? lists.departments[department].depId : choice.depId;
    CHttpsCommon::GetReimUsers(lists.claimants, orgId, depId);
    return lists;
}

// Thin wrapper so the claimant query can run inside a WaitOffUi lambda and return its list.
QList<UserInfo> FetchClaimants(int orgId, int depId)
{
    QList<UserInfo> claimants;
    CHttpsCommon::GetReimUsers(claimants, orgId, depId);
    return claimants;
}

// Returns the first match, unlike ChosenCompany and ChosenDepartment, which take the last. The
// pointer refers into list and is valid only while that list is unchanged.
template <typename T, typename Key> const T* FindByText(const QList<T>& list, const QString& text, Key key)
{
    for (const T& item : list)
        if (key(item) == text)
            return &item;
    return nullptr;
}

} // namespace

// Only builds the controls; nothing is fetched or filled until Run.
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
    // The filter hides the "already exists" marker as soon as the label field gets focus.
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
    // activated fires only on user choices, not on setCurrentIndex, so filling the boxes in code
    // starts no refetch.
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
    // The event is passed on, so the label field still handles its focus normally.
    return QDialog::eventFilter(watched, event);
}

int CDlgReimburseBaseInfo::Run()
{
    // If the opening wait yields nothing, the dialog is never shown and Rejected is returned.
    return OnInitDialog() ? exec() : int(QDialog::Rejected);
}

bool CDlgReimburseBaseInfo::OnInitDialog()
{
    // The choice is copied into the lambda by value; the worker thread reads none of the dialog's
    // members.
    const OpeningChoice choice{.userOrgId = g_CurUser.orgId,
                               .userDepId = g_CurUser.depId,
                               .company = m_company.orgName,
                               .department = m_department.department,
                               .orgId = m_company.orgId,
                               .depId = m_department.depId};
    const std::optional<OpeningLists> lists = WaitOffUi(this, [choice] { return FetchOpeningLists(choice); });
    if (!lists)
        return false;
    // The first* values are reset and recorded afresh by the fills, so OK compares against what
    // this opening showed.
    m_firstCompany.clear();
    m_firstDepartment.clear();
    m_firstClaimant.clear();
    m_firstKind.clear();
    m_lblExists->hide();
    setWindowTitle(m_nMode != 0 ? QStringLiteral("修改报销单") : QStringLiteral("创建报销单"));
    m_lblInputName->setText(g_CurUser.name);
    FillCompanies(lists->companies);
    FillDepartments(lists->departments, m_department.department);
    FillClaimants(lists->claimants, m_claimant.name);
    // Recorded after FillClaimants so it holds the text actually selected, which may be empty if
    // no claimant matched.
    m_firstClaimant = m_cbClaimant->currentText();

    m_cbKind->clear();
    m_cbKind->addItems({kTravelKind, kExpenseKind});
    // Travel is index 0 and expense index 1; any other m_strKind selects expense. OK sends index +
    // 1 as the kind value.
    m_cbKind->setCurrentIndex(m_strKind == kTravelKind ? 0 : 1);
    m_firstKind = m_strKind;

    m_cbMonth->clear();
    for (int month = 1; month <= 12; ++month)
        m_cbMonth->addItem(QStringLiteral("%1月").arg(month));
    // Items carry no zero padding, so "3" + "月" matches the third item; when findText finds
    // nothing it returns -1 and no month is selected, which OK refuses.
    if (m_nMode == 0)
        m_cbMonth->setCurrentIndex(QDate::currentDate().month() - 1);
    else // a form from search results carries no month: none is chosen for it
        m_cbMonth->setCurrentIndex(m_cbMonth->findText(m_strBillTime.mid(5) + QStringLiteral("月")));

    // m_existing is filled only by a month change, so a new form's first label is made against
    // whatever it holds at this point.
    if (m_nMode == 0)
        MakeLabel();
    else
        m_editLabel->setText(m_strLabel);
    return true;
}

void CDlgReimburseBaseInfo::FillCompanies(const QList<CompanyInfo>& companies)
{
    m_companies = companies;
    m_cbCompany->clear();
    for (const CompanyInfo& company : m_companies) {
        // Besides filling the box, this writes the matching company's name into the global
        // g_CurUser and into the entry-person label.
        if (company.orgId == g_CurUser.orgId) {
            g_CurUser.orgName = company.orgName;
            m_lblInputCompany->setText(company.orgName);
        }
        m_cbCompany->addItem(company.orgName);
    }
    const int chosen = ChosenCompany(m_companies, m_company.orgName);
    if (chosen >= 0) {
        // m_company keeps its name, but its orgId is replaced by that of the chosen entry.
        m_cbCompany->setCurrentIndex(chosen);
        m_company.orgId = m_companies[chosen].orgId;
        m_firstCompany = m_companies[chosen].orgName;
    }
}

void CDlgReimburseBaseInfo::FillDepartments(const QList<DepartmentInfo>& departments, const QString& given)
{
    m_departments = departments;
    m_cbDepartment->clear();
    for (const DepartmentInfo& department : m_departments) {
        if (department.depId == g_CurUser.depId) {
            g_CurUser.department = department.department;
            m_lblInputDepartment->setText(department.department);
        }
        m_cbDepartment->addItem(department.department);
    }
    const int chosen = ChosenDepartment(m_departments, given, g_CurUser.depId);
    // A chosen index of -1 leaves no department selected, and m_department keeps its previous id.
    m_cbDepartment->setCurrentIndex(chosen);
    if (chosen >= 0) {
        m_department.depId = m_departments[chosen].depId;
        m_firstDepartment = m_departments[chosen].department;
    }
}

void CDlgReimburseBaseInfo::FillClaimants(const QList<UserInfo>& claimants, const QString& wanted)
{
    m_claimants = claimants;
    m_cbClaimant->clear();
    int chosen = -1;
    for (const UserInfo& user : m_claimants) {
        m_cbClaimant->addItem(user.name);
        if (user.name == wanted)
            chosen = m_cbClaimant->count() - 1;
    }
    // A null wanted (QString()) selects the first claimant, or none if the list is empty. Any
    // other wanted, even an empty one, needs an exact name match, else nothing is selected.
    m_cbClaimant->setCurrentIndex(wanted.isNull() ? (m_claimants.isEmpty() ? -1 : 0) : chosen);
}

int CDlgReimburseBaseInfo::SelectedOrgId() const
{
    // Looks up the company by the box's text; 0 when it matches no fetched company.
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
    // Both fetches happen in one wait: the departments of the chosen company, then the claimants
    // of its first department, skipped when there are no departments.
    if (m_cbCompany->currentIndex() < 0)
        return;
    // The claimants of the company's first department come in the same wait.
    const std::optional<OpeningLists> lists = WaitOffUi(this, [orgId = SelectedOrgId()] {
        OpeningLists fetched;
        CHttpsCommon::QueryDepartments(fetched.departments, orgId);
        if (!fetched.departments.isEmpty())
            fetched.claimants = FetchClaimants(orgId, fetched.departments.first().depId);
        return fetched;
    });
    if (!lists)
        return;
    m_departments = lists->departments;
    m_cbDepartment->clear();
    for (const DepartmentInfo& department : m_departments)
        m_cbDepartment->addItem(department.department);
    // With no departments the claimant box keeps its old entries.
    if (m_departments.isEmpty())
        return;
    m_cbDepartment->setCurrentIndex(0);
    // QString() is null, so the first claimant of the first department is selected; the label is
    // not remade here.
    FillClaimants(lists->claimants, QString());
}

void CDlgReimburseBaseInfo::OnCbnSelchangeDepartment()
{
    const std::optional<QList<UserInfo>> claimants = WaitOffUi(
        this, [orgId = SelectedOrgId(), depId = SelectedDepId()] { return FetchClaimants(orgId, depId); });
    if (!claimants)
        return;
    // The label is remade only when a claimant was selected, that is, when the department has
    // claimants.
    FillClaimants(*claimants, QString());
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
    // When editing, the year is the text before the first '-' of the bill time, or of the create
    // time when the bill time is empty.
    const QString source = !m_strBillTime.isEmpty() ? m_strBillTime : m_strCreateTime;
    return source.section(QLatin1Char('-'), 0, 0);
}

void CDlgReimburseBaseInfo::OnCbnSelchangeMonth()
{
    // Year and month are computed on the UI thread before the wait; chopped(1) drops the trailing
    // "月".
    const std::optional<QList<ReimbBillRecord>> forms = WaitOffUi(
        this, [uid = g_CurUser.uid, year = FormYear(), month = m_cbMonth->currentText().chopped(1)] {
            return FetchMonthForms(uid, year, month);
        });
    if (!forms)
        return;
    // m_existing is replaced with the chosen month's forms, which the next label is made against
    // and which OK checks.
    m_existing = *forms;
    MakeLabel();
}

void CDlgReimburseBaseInfo::MakeLabel()
{
    m_editLabel->setText(MakeReimbLabel(m_cbClaimant->currentText(), m_cbMonth->currentText(),
                                        m_cbKind->currentText(), m_existing));
}

bool CDlgReimburseBaseInfo::Refuse(bool exists, const QString& text)
{
    // A name clash shows the red marker beside the label; every other refusal shows a critical
    // message box. The result is always false.
    if (exists)
        m_lblExists->show();
    else
        ShowMessageBox(this, text, QMessageBox::Ok, QMessageBox::Critical);
    return false;
}

void CDlgReimburseBaseInfo::OnBnClickedOk()
{
    // Checks run in order: claimant, company and department (refused with no message), month, then
    // the label.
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
    // Each choice is resolved back to its fetched record by text. If none matches, the member
    // keeps the value it had on opening.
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
    // In edit mode a label equal to the stored m_strLabel is refused with the marker; in create
    // mode the label is refused when an existing form already has it.
    if ((m_nMode != 0 && typed == m_strLabel) || (m_nMode == 0 && taken(typed))) {
        Refuse(true);
        return;
    }
    QString label = typed;
    // All spaces are removed before the empty and clash checks, so "差旅 3月" is checked, and sent,
    // as "差旅3月".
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
    // The year and month are stored as "year-month", for example "3" after the year.
    m_strTimeNode = year + QLatin1Char('-') + month;

    struct Sent {
        int result = 0;
        int bid = 0;
    };
    std::function<Sent()> send;
    if (m_nMode == 0) {
        // Everything the request needs is copied into the lambda, so it runs off the UI thread
        // without touching the dialog. CreateBill writes the new bid into sent.bid.
        send = [claimant = m_claimant, orgId = m_company.orgId, department = m_department.department,
                subId = g_CurUser.uid, subName = g_CurUser.name, label, kindValue, year, month] {
            Sent sent;
            sent.result = CHttpsCommon::CreateBill(claimant.uid, claimant.name, orgId, department, subId,
                                                   subName, label, kindValue, year, month, sent.bid);
            return sent;
        };
    } else {
        // same is true only if company, department, claimant and kind all still match what the
        // dialog opened with. Then invIds goes empty with delflag 0; any change sends m_strInvIds
        // with delflag 1.
        const bool same = m_cbCompany->currentText() == m_firstCompany &&
                          m_cbDepartment->currentText() == m_firstDepartment &&
                          m_cbClaimant->currentText() == m_firstClaimant && kind == m_firstKind;
        send = [bid = m_nBid, claimant = m_claimant, department = m_department.department, label, kindValue,
                invIds = same ? QString() : m_strInvIds, year, month, delflag = same ? 0 : 1] {
            return Sent{CHttpsCommon::JumpBill(bid, claimant.uid, claimant.name, department, label, kindValue,
                                               invIds, year, month, delflag),
                        bid};
        };
    }
    const std::optional<Sent> sent = WaitOffUi(this, send);
    if (!sent)
        return;
    // A nonzero result is shown as the server's error text and the dialog stays open.
    if (sent->result != 0) {
        ShowMessageBox(this, GetServerErrorText(sent->result), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    // For an edit, bid is the unchanged m_nBid; for a new form, it is the id the server returned.
    m_nBid = sent->bid;
    accept();
}

bool CDlgReimburseBaseInfo::ExistsShown() const
{
    // True while the red "already exists" marker is visible.
    return !m_lblExists->isHidden();
}
