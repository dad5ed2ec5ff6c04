/*
 * A dialog that enters or modifies one company. Six edits are built in a fixed order that the k*
 * indices address. OnInitDialog copies the caller's preset public strings into them once, whether
 * reached by DoModal or by the first show. On OK, FirstRefusal checks the entries, which are then
 * copied back into the public strings. The save or update request then runs off the UI thread, and
 * the dialog accepts only on success, keeping the returned orgId. Callers set the strings,
 * m_nSetId and m_nOrgId before running it.
 */
#include "admin/users/CDlgCompanySetCompanyAdd.h"

#include "admin/pages/CSettingsPage.h"
#include "admin/users/EntryRules.h"
#include "cloud/CloudReply.h"
#include "cloud/UserInfo.h"
#include "cloud/requests/CSettingsRequests.h"
#include "shell/controls/DialogControls.h"
#include "shell/controls/OffUiCall.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Indices into m_edits; they must follow the order of the rows table in the constructor.
enum { kName, kDutyNo, kAddress, kPhone, kBank, kAccount };

} // namespace

CDlgCompanySetCompanyAdd::CDlgCompanySetCompanyAdd(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("新增企业信息"));
    FillWhite(this);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QWidget(this);
    auto* form = new QFormLayout(group);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const struct {
        int id;
        const char* label;
        const char* cue;
    } rows[] = {{IDC_ORGNAME, "公司名称:", "  请输入公司名称..."},
                {IDC_DUTYNO, "纳税人识别号:", "  请输入纳税人识别号..."},
                {IDC_ADDRESS, "公司地址:", "  请输入公司地址..."},
                {IDC_MOBILE, "公司电话:", "  请输入公司电话..."},
                {IDC_BANK, "开 户 行:", "  请输入开户行..."},
                {IDC_ACCOUNT, "开户行账号:", "  请输入账号..."}};
    int i = 0;
    for (const auto& row : rows) {
        // m_edits[i] is the i-th row of the table, so the table order fixes which index each field
        // gets.
        m_edits[i] = AddEdit(row.id, QString::fromUtf8(row.cue));
        form->addRow(QString::fromUtf8(row.label), m_edits[i]);
        ++i;
    }
    layout->addWidget(group);
    m_pPrompt = MakeRedLine(this, IDC_PROMPT);
    m_pPrompt->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_pPrompt);
    QPushButton* ok = MakeIdButton(this, IDC_OK, QStringLiteral("确定"));
    QPushButton* cancel = MakeIdButton(this, IDC_CANCEL, QStringLiteral("取消"));
    connect(ok, &QPushButton::clicked, this, &CDlgCompanySetCompanyAdd::OnBnClickedOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

QLineEdit* CDlgCompanySetCompanyAdd::AddEdit(int id, const QString& cue)
{
    auto* edit = new QLineEdit(this);
    // The control id becomes the object name in decimal, e.g. 1096 becomes "1096".
    edit->setObjectName(QString::number(id));
    edit->setPlaceholderText(cue);
    return edit;
}

int CDlgCompanySetCompanyAdd::DoModal()
{
    // Fills the edits before exec; the show that follows calls OnInitDialog again, but the guard
    // makes that a no-op.
    OnInitDialog();
    return exec();
}

void CDlgCompanySetCompanyAdd::showEvent(QShowEvent* event)
{
    OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgCompanySetCompanyAdd::OnInitDialog()
{
    // Both DoModal and showEvent arrive here; without the guard, showing the dialog again would
    // overwrite what the user typed with the stored strings.
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    if (!m_strOrgName.isEmpty()) {
        m_edits[kName]->setText(m_strOrgName);
        setWindowTitle(QStringLiteral("修改企业信息"));
    }
    // texts[i] goes to m_edits[i + 1], skipping the name at index 0. Empty strings leave the edit
    // blank so its placeholder shows.
    const QString* texts[] = {&m_strDutyNo, &m_strAddress, &m_strMobile, &m_strOpeningBank, &m_strAccountNo};
    for (int i = 0; i < 5; ++i)
        if (!texts[i]->isEmpty())
            m_edits[i + 1]->setText(*texts[i]);
}

QString CDlgCompanySetCompanyAdd::PromptText() const
{
    return m_pPrompt->text();
}

QString CDlgCompanySetCompanyAdd::FirstRefusal() const
{
    // Checks run in a fixed order and only the first failure is reported. Name and taxpayer number
    // are required and the phone is optional. The account is checked even when empty, which the
    // digits-only rule accepts; address and bank are never checked.
    if (m_edits[kName]->text().isEmpty())
        return QStringLiteral("请输入公司名称!");
    const QString dutyNo = m_edits[kDutyNo]->text();
    if (dutyNo.isEmpty())
        return QStringLiteral("请输入纳税人识别号!");
    if (!IsValidDutyNo(dutyNo))
        return QStringLiteral("纳税人识别号格式不正确!");
    const QString phone = m_edits[kPhone]->text();
    if (!phone.isEmpty() && !IsValidCompanyPhone(phone))
        return QStringLiteral("联系电话格式不正确！");
    if (!IsValidAccountNo(m_edits[kAccount]->text()))
        return QStringLiteral("账号格式不正确！");
    return {};
}

void CDlgCompanySetCompanyAdd::OnBnClickedOK()
{
    // Clears any earlier message so a fresh refusal or service message is the only one shown.
    m_pPrompt->clear();
    if (const QString refusal = FirstRefusal(); !refusal.isEmpty())
        return m_pPrompt->setText(refusal);
    // The members take the entries before the request, so they hold them even when the service
    // refuses.
    m_strOrgName = m_edits[kName]->text();
    m_strDutyNo = m_edits[kDutyNo]->text();
    m_strAddress = m_edits[kAddress]->text();
    m_strMobile = m_edits[kPhone]->text();
    m_strOpeningBank = m_edits[kBank]->text();
    m_strAccountNo = m_edits[kAccount]->text();
    struct Answer {
        CloudReply reply;
        CompanyInfo company;
    };
    // The company and uid are captured here on the UI thread; the lambda runs off it and touches
    // no widget.
    const auto answer = WaitOffUi(this, [company = EnteredCompany(m_nSetId), uid = g_CurUser.uid] {
        Answer a{{}, company};
        // orgId -1 marks a new company, which is saved; any other orgId is updated.
        a.reply.code = company.orgId == -1 ? CSettingsRequests::SaveOrgSetups(a.reply.message, a.company, uid)
                                           : CSettingsRequests::UpdOrgSetups(a.reply.message, uid, a.company);
        return a;
    });
    // When the wait ended early the dialog stays open and shows no message.
    if (!answer)
        return;
    if (!answer->reply.Succeeded())
        return m_pPrompt->setText(answer->reply.message);
    // The returned copy's orgId is the one the request worked on.
    m_nOrgId = answer->company.orgId;
    accept();
}

CompanyInfo CDlgCompanySetCompanyAdd::EnteredCompany(int setId) const
{
    // setId comes from the caller and every other field from the members; the e-mail keeps its
    // default.
    CompanyInfo company;
    company.setId = setId;
    company.orgId = m_nOrgId;
    company.orgName = m_strOrgName;
    company.dutyNo = m_strDutyNo;
    company.address = m_strAddress;
    company.mobile = m_strMobile;
    company.openingBank = m_strOpeningBank;
    company.accountNo = m_strAccountNo;
    return company;
}
