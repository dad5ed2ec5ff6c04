/*
 * Shows one reimbursement form: two tab pages, submit and print buttons, reviewer and feedback
 * text, and an image page. RefreshReimTables stores the form and its rows. It hides every control
 * when the form has no user name, and it pushes data to the pages only when the rows differ or a
 * refresh is forced. The submit button's text chooses between submitting and withdrawing. Both run
 * through WaitOffUi and end in AfterStateChange, which reloads the tree. The print action is one
 * function-local static shared by every instance.
 */
#include "expense/mine/CViewExpenseShowTable.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/ReimbBillWriter.h"
#include "core/Folders.h"
#include "core/RolePolicy.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "expense/mine/CViewExpenseTree.h"
#include "expense/mine/ReimbSubmission.h"
#include "expense/pages/CPageBillinputReimDetail.h"
#include "expense/pages/CPageBillinputReimMain.h"
#include "expense/workarea/ExpenseSectionPanes.h"
#include "expense/workarea/SectionWidgets.h"
#include "render/image/CPageBillInputShowImage.h"
#include "shell/account/ButtonPictures.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/OffUiCall.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

namespace {

// These captions are both the button labels and the keys OnBnClickedSubmit dispatches on.
const QString kSubmit = QStringLiteral("提交");
const QString kEdit = QStringLiteral("编辑");

// The action stays empty until SetPrintAction is called, and the print button is enabled only once
// it is set.
CViewExpenseShowTable::PrintAction& PrintHook()
{
    static CViewExpenseShowTable::PrintAction action;
    return action;
}

QTextEdit* MakeReadOnlyEdit(QWidget* parent, int id)
{
    auto* edit = new QTextEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setReadOnly(true);
    edit->setStyleSheet(
        QStringLiteral("QTextEdit { color: rgb(255, 0, 0); background: rgb(250, 250, 250); }"));
    return edit;
}

// Sets both Qt's enabled state and the button's own m_bDisabled flag before repainting.
void SetButtonLook(CGdipButton* button, bool enabled)
{
    button->setEnabled(enabled);
    button->m_bDisabled = !enabled;
    button->update();
}

// Legs are compared by position, so the same legs in another order count as a change.
bool LegsDiffer(const QList<AllopatryLeg>& a, const QList<AllopatryLeg>& b)
{
    if (a.size() != b.size())
        return true;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].invCount != b[i].invCount || a[i].invId != b[i].invId || a[i].amount != b[i].amount ||
            a[i].arriveDate != b[i].arriveDate || a[i].from != b[i].from ||
            a[i].leaveDate != b[i].leaveDate || a[i].to != b[i].to || a[i].vehicle != b[i].vehicle)
            return true;
    return false;
}

// Compares only these fields; the fields lists are compared by length and then value by value in
// order.
bool InvoiceDiffers(const InvoiceRecord& a, const InvoiceRecord& b)
{
    if (a.examineState != b.examineState || a.cause != b.cause || a.trueAmount != b.trueAmount ||
        a.costType != b.costType || a.fields.size() != b.fields.size())
        return true;
    for (int i = 0; i < a.fields.size(); ++i)
        if (a.fields[i].value != b.fields[i].value)
            return true;
    return LegsDiffer(a.allopatry, b.allopatry);
}

struct Answer {
    int code = 0;
    QString msg;
};

// The submission as the service takes it, off the UI thread.
struct Submission {
    int bid = 0, invSum = 0;
    QString billInfo, totalAcount, totalAcountCn, subsidy, openingBank, accountNo, payee, otherInfo;

    // invSum counts every invoice of the form, approved ones included.
    Submission(const ReimbBillRecord& form, QString details, QString total, QString totalCn, QString trip)
        : bid(form.bid), invSum(static_cast<int>(form.invoices.size())), billInfo(std::move(details)),
          totalAcount(std::move(total)), totalAcountCn(std::move(totalCn)), subsidy(std::move(trip)),
          openingBank(form.openingBank), accountNo(form.accountNo), payee(form.payee),
          otherInfo(form.otherInfo)
    {
    }
    // Blocking service call; the service's message is written into msg.
    Answer Send() const
    {
        Answer answer;
        answer.code = CHttpsCommon::SubmitBill(bid, invSum, billInfo, totalAcount, totalAcountCn, subsidy,
                                               openingBank, accountNo, payee, otherInfo, answer.msg);
        return answer;
    }
};

} // namespace

void CViewExpenseShowTable::SetPrintAction(PrintAction action)
{
    PrintHook() = std::move(action);
}

CViewExpenseShowTable::CViewExpenseShowTable(ExpenseSectionPanes* panes, QWidget* parent)
    : QWidget(parent), m_panes(panes)
{
    setObjectName(QStringLiteral("CViewExpenseShowTable"));
    MakeWhite(this);
    BuildControls();
}

void CViewExpenseShowTable::BuildControls()
{
    m_imagePage = new CPageBillInputShowImage(this);
    m_tab = new QTabWidget(this);
    m_tab->setObjectName(QString::number(IDC_TAB));
    m_pageMain = new CPageBillinputReimMain(m_tab);
    m_pageDetail = new CPageBillinputReimDetail(m_tab);
    m_tab->addTab(m_pageMain, QStringLiteral("报销单表"));
    m_tab->addTab(m_pageDetail, QStringLiteral("报销明细表"));
    // Lets the main page ask the tree to refresh the selected form, when a tree exists.
    m_pageMain->SetRefreshForm([this] {
        if (m_panes->tree)
            m_panes->tree->RefreshSelectedForm();
    });

    m_btnSubmit = MakePictureButton(this, IDC_SUBMIT, 430, kSubmit);
    m_btnSubmit->setToolTip(QStringLiteral("Ctrl + Enter"));
    m_btnPrint = MakePictureButton(this, IDC_PRINT, 425, QStringLiteral("打印"));
    m_btnPrint->setToolTip(QStringLiteral("Ctrl + P"));
    connect(m_btnSubmit, &QAbstractButton::clicked, this, &CViewExpenseShowTable::OnBnClickedSubmit);
    connect(m_btnPrint, &QAbstractButton::clicked, this, &CViewExpenseShowTable::OnBnClickedPrint);

    m_lblReviewer = new QLabel(QStringLiteral("审核人："), this);
    m_lblReviewer->setObjectName(QString::number(IDC_REVIEWER_LABEL));
    m_editReviewer = MakeReadOnlyEdit(this, IDC_REVIEWER);
    m_editReviewer->setEnabled(false);
    m_editReviewer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lblFeedback = new QLabel(QStringLiteral("审核信息反馈:"), this);
    m_lblFeedback->setObjectName(QString::number(IDC_FEEDBACK_LABEL));
    m_editFeedback = MakeReadOnlyEdit(this, IDC_FEEDBACK);

    // The pane starts with an empty image and both buttons disabled until a form arrives.
    m_imagePage->LoadImage(QString());
    SetButtonLook(m_btnSubmit, false);
    SetButtonLook(m_btnPrint, false);
    m_tab->setCurrentIndex(0);
}

void CViewExpenseShowTable::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void CViewExpenseShowTable::LayoutControls()
{
    const double s = g_dDpiScale;
    const int W = static_cast<int>(64 * s);
    const int H = static_cast<int>(28 * s);
    // With a 5-pixel margin, the tab takes the top 60 percent of the height. The lower part is
    // split at 30 percent of the width: reviewer and feedback on the left, image on the right. For
    // an inner area of 1000x500 at (5,5), the tab is 300 high, yLow and xMid are both 305, and the
    // image spans (310,310) to (1004,504).
    const QRect r = rect().adjusted(5, 5, -5, -5);
    const int L = r.left(), T = r.top(), R = r.left() + r.width(), B = r.top() + r.height();
    const int w = R - L, h = B - T;
    m_tab->setGeometry(L, T, w, static_cast<int>(0.6 * h));
    m_tab->tabBar()->setFixedHeight(H);
    // The buttons sit over the right end of the tab bar and are raised so the tab widget does not
    // cover them.
    m_btnSubmit->setGeometry(R - 2 * W - 10, T, W, H);
    m_btnPrint->setGeometry(R - W, T, W, H);
    m_btnSubmit->raise();
    m_btnPrint->raise();
    const int yLow = static_cast<int>(0.6 * h + T);
    const int xMid = static_cast<int>(0.3 * w + L);
    const QSize label = m_lblReviewer->sizeHint();
    m_lblReviewer->setGeometry(L, yLow + 10, label.width(), label.height());
    const int sh = label.height();
    // The reviewer box is half a line taller than the label, plus 8 pixels, and starts a quarter
    // line higher.
    m_editReviewer->setGeometry(L + label.width(), yLow + 10 - sh / 4, xMid - (L + label.width()),
                                sh + sh / 2 + 8);
    m_lblFeedback->setGeometry(L, yLow + sh + 30, xMid - L, static_cast<int>(18 * s));
    const int feedbackTop = yLow + sh + 20 + static_cast<int>(18 * s + 10);
    m_editFeedback->setGeometry(L, feedbackTop, xMid - L, B - feedbackTop);
    m_imageRect = QRect(QPoint(xMid + 5, yLow + 5), QPoint(R - 1, B - 1));
    m_imagePage->setGeometry(m_imageRect);
    m_pageMain->UpdateScrollRange();
    update();
}

void CViewExpenseShowTable::paintEvent(QPaintEvent*)
{
    if (!m_bFormShown)
        return;
    QPainter painter(this);
    painter.setPen(Qt::black);
    // Draws a frame one pixel outside the image rectangle on its left and top.
    painter.drawRect(m_imageRect.adjusted(-1, -1, 0, 0));
}

void CViewExpenseShowTable::SetControlsVisible(bool visible)
{
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_tab, m_btnSubmit, m_btnPrint, m_lblReviewer, m_lblFeedback,
                                         m_editReviewer, m_editFeedback, m_imagePage})
        widget->setVisible(visible);
    m_bFormShown = visible;
    update();
}

bool CViewExpenseShowTable::FormChanged(const QList<InvoiceRecord>& rows) const
{
    if (rows.size() != m_rows.size())
        return true;
    for (int i = 0; i < rows.size(); ++i)
        if (InvoiceDiffers(rows[i], m_rows[i]))
            return true;
    return false;
}

void CViewExpenseShowTable::RefreshReimTables(bool force, const ReimbBillRecord& record,
                                              const QList<InvoiceRecord>& rows)
{
    // changed must be computed before m_rows is overwritten.
    const bool changed = FormChanged(rows) || force;
    m_record = record;
    m_rows = rows;
    if (record.userName.isEmpty()) {
        SetControlsVisible(false);
        return;
    }
    SetControlsVisible(true);
    // When nothing changed, only the visibility is updated.
    if (!changed)
        return;
    m_pageDetail->SetData(record);
    m_pageMain->SetData(record);
    SetSubmitButtonState(record.reimbursementState);
    ShowRejectInfo(record.errorInfo, record.operator_);
}

// The range checks rely on the order of the state constants. States from Waiting through Approved
// show the edit caption; any known state except Approved enables the button. Print is enabled for
// every known state once a print action is set.
void CViewExpenseShowTable::SetSubmitButtonState(int state)
{
    const bool known = state >= ReimbBillNotSubmitted && state <= ReimbBillApproved;
    const bool withdraw = state >= ReimbBillWaiting && state <= ReimbBillApproved;
    ShowPicture(m_btnSubmit, withdraw ? 434 : 430, withdraw ? kEdit : kSubmit);
    m_btnSubmit->setText(withdraw ? kEdit : kSubmit);
    SetButtonLook(m_btnSubmit, known && state != ReimbBillApproved);
    SetButtonLook(m_btnPrint, known && PrintHook());
}

void CViewExpenseShowTable::ShowRejectInfo(const QString& rejectInfo, const QString& reviewer)
{
    SetFeedbackText(ReimbFeedbackText(rejectInfo));
    m_editReviewer->setPlainText(reviewer);
}

void CViewExpenseShowTable::SetFeedbackText(const QString& text)
{
    QString shown = text;
    // Windows line breaks become single newlines.
    m_editFeedback->setPlainText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_editFeedback->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QString CViewExpenseShowTable::FeedbackText() const
{
    return m_editFeedback->toPlainText();
}

QString CViewExpenseShowTable::ReviewerText() const
{
    return m_editReviewer->toPlainText();
}

// Shortcuts act only when their button is enabled and a form is shown.
void CViewExpenseShowTable::OnSubmitShortcut()
{
    if (m_btnSubmit->isEnabled() && m_bFormShown)
        OnBnClickedSubmit();
}

void CViewExpenseShowTable::OnPrintShortcut()
{
    if (m_btnPrint->isEnabled() && m_bFormShown)
        OnBnClickedPrint();
}

void CViewExpenseShowTable::OnBnClickedPrint()
{
    if (PrintHook())
        PrintHook()(*this);
}

void CViewExpenseShowTable::OnBnClickedSubmit()
{
    if (m_btnSubmit->text() == kSubmit)
        Submit();
    else if (m_btnSubmit->text() == kEdit)
        Withdraw();
}

void CViewExpenseShowTable::Submit()
{
    // A travel form's subsidy is priced at its claimant's own rate, which may still be on its way.
    if (!m_pageMain->AwaitFigures())
        return;
    const ReimbBillRecord page = m_pageMain->GetBillRecord();
    // Bank and payee fields come from the page before the refusal check, which sees them.
    m_record.openingBank = page.openingBank;
    m_record.accountNo = page.accountNo;
    m_record.payee = page.payee;
    m_record.otherInfo = page.otherInfo;
    const QString refusal = SubmitRefusal(m_record, g_SystemSetting.invoiceSetups.payeeSwitch, g_CurUser);
    if (!refusal.isEmpty()) {
        ShowMessageBox(this, refusal, QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    if (m_record.reimbursementType == ReimbExpenseForm)
        SubmitExpenseForm();
    else
        SubmitTravelForm();
}

void CViewExpenseShowTable::SubmitExpenseForm()
{
    double total = 0;
    QString capital;
    m_pageMain->GetFeeTotal(total, capital);
    // The total is formatted with two decimals, so 12.5 becomes "12.50".
    const Submission submission(m_record, m_pageMain->GetFeeSummaryText(), QString::asprintf("%0.2f", total),
                                capital, QString());
    QList<InvoiceRecord> claims;
    for (const InvoiceRecord& invoice : m_record.invoices)
        if (invoice.reimbursementState != ReimbBillApproved)
            claims << invoice;
    // Unapproved invoices are re-sent one by one on the same worker before the bill; their results
    // are not checked.
    const std::optional<Answer> answer = WaitOffUi(this, [claims, submission] {
        for (const InvoiceRecord& invoice : claims)
            CHttpsCommon::UpdateReimb(invoice.id, invoice.trueAmount, invoice.cause, invoice.costType);
        return submission.Send();
    });
    if (!answer)
        return;
    if (answer->code != 0) {
        ShowMessageBox(this, answer->msg, QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    AfterStateChange(submission.bid);
}

void CViewExpenseShowTable::SubmitTravelForm()
{
    // The whole record is taken from the page, replacing m_record.
    m_record = m_pageMain->GetBillRecord();
    const Submission submission(m_record, WriteTravelDetails(m_record.billInfo), m_record.totalAcount,
                                m_record.totalAcountCn, m_record.subsidy);
    const std::optional<Answer> answer = WaitOffUi(this, [submission] { return submission.Send(); });
    if (!answer)
        return;
    if (answer->code != 0)
        ShowMessageBox(this, answer->msg, QMessageBox::Ok, QMessageBox::Critical);
    // The tree is reloaded whether or not the service returned an error.
    AfterStateChange(submission.bid);
}

void CViewExpenseShowTable::Withdraw()
{
    const int bid = m_record.bid;
    const std::optional<Answer> answer = WaitOffUi(this, [bid] {
        Answer a;
        a.code = CHttpsCommon::RollbackReimb(bid, a.msg);
        return a;
    });
    if (!answer)
        return;
    if (answer->code != 0)
        ShowMessageBox(this, answer->msg, QMessageBox::Ok, QMessageBox::Critical);
    AfterStateChange(bid);
}

void CViewExpenseShowTable::AfterStateChange(int bid)
{
    // Stops when there is no tree or the reload reports failure. The badge refresh runs only for
    // roles that can approve.
    if (!m_panes->tree || !m_panes->tree->ReloadAfterStateChange(bid))
        return;
    if (m_badgeRefresh && RolePolicy(g_CurUser.userRole).CanApprove())
        m_badgeRefresh();
}
