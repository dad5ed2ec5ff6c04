// Re-check, deletion and printing of the ticked invoices of the management view.
#include "cloud/DeleteGrant.h"
#include "cloud/UserInfo.h"
#include "core/widgets/MessageBox.h"
#include "manage/CDlgBillManageGetLevelDelete.h"
#include "manage/CDlgBillManagePrint.h"
#include "manage/billmanage/CViewBillManage.h"
#include "manage/viewer/CloudInvoicePrinter.h"
#include "render/pages/VirtualInvoiceImage.h"
#include "shell/CMainFrame.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"
#include "shell/print/PrinterSeam.h"

#include <QTimer>
#include <QTreeWidget>

namespace {

// Three seconds between re-check polls; the timer keeps firing until a reloaded page has no record
// in re-check state 1.
constexpr int kRecheckPollMs = 3000;
// The status texts set in the main frame: this one in red while a re-check is polled, the next in
// black once it ends or fails.
const QString kRechecking = QStringLiteral("【发票管理】 重审中···");
const QString kReady = QStringLiteral("就绪");
// 24 cm by 14 cm converted to inches by dividing by 2.54 (about 9.45 by 5.51), handed to every
// print job as the attachment box.
const QSizeF kAttachmentBox(24.0 / 2.54, 14.0 / 2.54);

// A record can be re-checked only when its invoice type is in the list below and its veragainState
// is neither 2 nor 3.
bool CanRecheck(const InvoiceRecord& record)
{
    static const int kTypes[] = {1, 2, 3, 4, 10, 11, 14, 15, 84};
    return std::find(std::begin(kTypes), std::end(kTypes), record.invoiceType) != std::end(kTypes) &&
           record.veragainState != 2 && record.veragainState != 3;
}

// One record with inputType 2 is enough to choose the first, wider warning; an empty list gets the
// plain one.
QString DeletionWarning(const QList<InvoiceRecord>& records)
{
    const bool reimbursed =
        std::any_of(records.begin(), records.end(), [](const InvoiceRecord& r) { return r.inputType == 2; });
    return reimbursed ? QStringLiteral("存在报销发票,删除将关联报销单中所有发票一并删除,请谨慎操作！")
                      : QStringLiteral("请谨慎执行删除操作,发票删除后,难以恢复！");
}

} // namespace

void CViewBillManage::SetStatus(const QString& text, const QColor& colour)
{
    // Stored before the frame lookup, so StatusText() holds the text even when the window is not a
    // CMainFrame.
    m_strStatusText = text;
    if (auto* frame = qobject_cast<CMainFrame*>(window()))
        frame->SetStatusText(text, colour);
}

bool CViewBillManage::IsRechecking() const
{
    return m_timerRecheck && m_timerRecheck->isActive();
}

void CViewBillManage::OnBnClickedRecheck()
{
    if (m_bWaiting)
        return;
    if (m_vecChecked.isEmpty()) {
        ShowErrorBox(this, QStringLiteral("请选择重审数据!"));
        return;
    }
    // Ticked records that fail CanRecheck are dropped silently; the server gets the rest as
    // comma-joined ids.
    QStringList ids;
    for (const InvoiceRecord& record : m_vecChecked)
        if (CanRecheck(record))
            ids << QString::number(record.id);
    // Set red before the empty check so that case can put the status back to ready.
    SetStatus(kRechecking, QColor(255, 0, 0));
    if (ids.isEmpty()) {
        SetStatus(kReady, Qt::black);
        ShowErrorBox(this, QStringLiteral("请勾选增值税发票进行重审"));
        return;
    }
    // orgId and the id list are copied into the work, so nothing off the UI thread reads the
    // view's members.
    const std::optional<CloudReply> sent = Await([orgId = g_CurUser.orgId, ids = ids.join(u',')] {
        CloudReply reply;
        reply.code = CInvoiceManageRequests::VerInvoicesMgt(orgId, ids, reply.msg);
        return reply;
    });
    // No reply means the view went, a close is pending or another wait runs; members may be gone,
    // so nothing more is touched.
    if (!sent)
        return;
    if (sent->code != 0) {
        SetStatus(kReady, Qt::black);
        ShowErrorBox(this, sent->msg);
        return;
    }
    // The shown page is reloaded with the re-check filter; a failed query empties the list and
    // leaves no timer running.
    const std::optional<int> code = QueryPage(QString::number(m_nPage), m_strRecheckState);
    if (!code)
        return;
    if (*code != 0) {
        m_list->DeleteAllItems();
        m_vecPageRecords.clear();
        return;
    }
    m_vecChecked.clear();
    FillList();
    UpdatePageInfo();
    // The timer is made once, owned by the view, and start() restarts it on later re-checks.
    if (!m_timerRecheck) {
        m_timerRecheck = new QTimer(this);
        m_timerRecheck->setInterval(kRecheckPollMs);
        connect(m_timerRecheck, &QTimer::timeout, this, &CViewBillManage::OnRecheckPoll);
    }
    m_timerRecheck->start();
}

// Every 3 s while a re-check runs: the page is asked for again off the UI thread; no tick starts
// a query while one is in flight or the view waits for another, so a slow service stalls neither
// the window nor the timer.
void CViewBillManage::OnRecheckPoll()
{
    // A tick that finds a poll or another wait in flight is skipped, not queued; the next tick
    // tries again.
    if (m_bPollInFlight || m_bWaiting)
        return;
    m_bPollInFlight = true;
    // The answer is applied only if m_nQuerySerial is still this value, so any query that bumps
    // the serial later wins.
    const quint64 serial = ++m_nQuerySerial;
    RunOffUi(this, PageRequest(QString::number(m_nPage), m_strRecheckState),
             [this, serial](const PageAnswer& answer) {
                 m_bPollInFlight = false;
                 if (serial == m_nQuerySerial) // no other query since
                     ApplyRecheckPoll(answer);
             });
}

void CViewBillManage::ApplyRecheckPoll(const PageAnswer& answer)
{
    if (TakeAnswer(answer) != 0) {
        m_list->DeleteAllItems();
        m_vecPageRecords.clear();
        return; // the next tick tries again
    }
    FillList();
    UpdatePageInfo();
    // Only the page shown is examined: polling stops once none of its records is still in state 1.
    const bool running = std::any_of(m_vecPageRecords.begin(), m_vecPageRecords.end(),
                                     [](const InvoiceRecord& r) { return r.veragainState == 1; });
    if (running) {
        SetStatus(kRechecking, QColor(255, 0, 0));
    } else {
        SetStatus(kReady, Qt::black);
        m_timerRecheck->stop();
    }
}

bool CViewBillManage::RunDeleteGrantDialog(const QString& prompt, const QString& mobile)
{
    CDlgBillManageGetLevelDelete dialog(this);
    dialog.SetPromptText(prompt);
    dialog.SetMobile(mobile);
    // True only when the dialog was accepted; ObtainDeleteGrant still checks the grant afterwards.
    return dialog.DoModal() == QDialog::Accepted;
}

bool CViewBillManage::ObtainDeleteGrant(const QString& warning)
{
    // With a grant already valid only the OK/Cancel warning is asked; otherwise the mobile number
    // is fetched off the UI thread before the SMS dialog.
    if (CDeleteGrant::Instance().IsValid())
        return ShowMessageBox(this, warning, QMessageBox::Ok | QMessageBox::Cancel,
                              QMessageBox::Information) == QMessageBox::Ok;
    const std::optional<QString> mobile = Await([orgId = g_CurUser.orgId] {
        QString number, msg;
        CInvoiceManageRequests::GetMobile(orgId, number, msg); // an empty number still opens the dialog
        return number;
    });
    // Accepting the dialog is not enough: the grant must be valid afterwards too.
    return mobile && RunDeleteGrantDialog(warning, *mobile) && CDeleteGrant::Instance().IsValid();
}

void CViewBillManage::DeleteGranted(const QString& warning, const DeletionRequest& send, const QString& year,
                                    const QString& month, const QString& day)
{
    if (!ObtainDeleteGrant(warning))
        return;
    const CDeleteGrant& grant = CDeleteGrant::Instance();
    const std::optional<CloudReply> reply =
        Await([send, code = grant.Code(), session = grant.Session()] { return send(code, session); });
    if (!reply)
        return;
    if (reply->code != 0) {
        ShowErrorBox(this, reply->msg);
        return;
    }
    // When the reload does not end, the ticks stay and no success message is shown.
    if (!Refresh(year, month, day))
        return;
    m_vecChecked.clear();
    ShowMessageBox(this, QStringLiteral("删除完毕!"));
}

void CViewBillManage::OnBnClickedDelete()
{
    if (m_bWaiting)
        return;
    if (m_vecChecked.isEmpty()) {
        ShowErrorBox(this, QStringLiteral("请选择删除数据!"));
        return;
    }
    QStringList ids;
    for (const InvoiceRecord& record : m_vecChecked)
        ids << QString::number(record.id);
    // The current time filter is passed so the reloaded list keeps the month or day the user was
    // on.
    DeleteGranted(
        DeletionWarning(m_vecChecked),
        [uid = g_CurUser.uid, ids = ids.join(u',')](const QString& code, const QString& session) {
            CloudReply reply;
            reply.code = CInvoiceManageRequests::DeleteInvoices(uid, ids, code, session, reply.msg);
            return reply;
        },
        m_strYear, m_strMonth, m_strDay);
}

void CViewBillManage::OnMenuDeleteNode()
{
    if (m_bWaiting)
        return;
    QTreeWidgetItem* item = m_tree->currentItem();
    // A root item has no parent; deleting from it is refused.
    if (!item || !item->parent()) {
        ShowErrorBox(this, QStringLiteral("禁止全部删除操作！"));
        return;
    }
    QString year, month, day;
    const QString text = item->text(0);
    // A second-level item: year is the first four characters, month the characters from index 5 up
    // to the last one, e.g. length 8 gives mid(5, 2).
    if (!item->parent()->parent()) {
        year = text.left(4);
        month = text.mid(5, text.size() - 6);
    } else {
        // A third-level item holds "month.day"; the year comes from its month parent's first four
        // characters.
        year = item->parent()->text(0).left(4);
        month = text.section(u'.', 0, 0);
        day = text.section(u'.', 1);
    }
    // The warning is judged from the page shown; after the deletion the list reloads with empty
    // year, month and day.
    DeleteGranted(DeletionWarning(m_vecPageRecords),
                  [uid = g_CurUser.uid, year, month, day](const QString& code, const QString& session) {
                      CloudReply reply;
                      reply.code = CInvoiceManageRequests::DelInvByTimenode(uid, year, month, day, code,
                                                                            session, reply.msg);
                      return reply;
                  },
                  {}, {}, {});
}

bool CViewBillManage::RunContentDialog(const QString& title, const QString& okText, ItemChoice& choice)
{
    CDlgBillManagePrint dialog(this);
    dialog.SetTitle(title);
    dialog.SetOkText(okText);
    // On cancel the choice is left untouched.
    if (dialog.DoModal() != QDialog::Accepted)
        return false;
    choice.invoice = dialog.m_bInvoice;
    choice.voucher = dialog.m_bVoucher;
    choice.annexes = dialog.m_bAnnex;
    return true;
}

bool CViewBillManage::ChoosePrintContent(ItemChoice& choice)
{
    return RunContentDialog(QStringLiteral("打印选择项界面"), QStringLiteral("打  印"), choice);
}

void CViewBillManage::OnBnClickedPrint()
{
    if (m_bWaiting)
        return;
    if (m_vecChecked.isEmpty()) {
        ShowErrorBox(this, QStringLiteral("请选择打印数据!"));
        return;
    }
    if (IsRechecking()) {
        ShowErrorBox(this, QStringLiteral("当前正在进行重审操作,请稍等!"));
        return;
    }
    ItemChoice choice;
    if (!ChoosePrintContent(choice))
        return;
    // No printer chosen ends the command quietly.
    const std::unique_ptr<QPrinter> printer = ChoosePrinter(this);
    if (!printer)
        return;
    CloudInvoicePrinter job(*printer, this);
    const QList<InvoiceRecord> records = m_vecChecked; // the job waits for each picture
    // The first record that fails ends the whole run, and Finish() is then not called.
    for (const InvoiceRecord& record : records)
        if (!job.PrintRecord(record, choice, 3, VirtualPaperInches(record.invoiceType), kAttachmentBox))
            return;
    job.Finish();
}
