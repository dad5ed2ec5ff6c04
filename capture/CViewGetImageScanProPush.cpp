// The upload button and its push worker, the re-check button and its worker, and the progress
// dialog the workers show.
#include "capture/CViewGetImageScanPro.h"

#include "capture/BusyStoreWrite.h"
#include "capture/CrossYearRule.h"
#include "capture/InvoicePush.h"
#include "capture/PushAnswerWrite.h"
#include "capture/RecognitionRecords.h"
#include "cloud/CHttpsCommon.h"
#include "cloud/CurlTransfer.h"
#include "cloud/InvoiceAnswerReader.h"
#include "cloud/UserInfo.h"
#include "cloud/VoucherFiles.h"
#include "core/CodeTables.h"
#include "core/JsonAccess.h"
#include "core/ScopeExit.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/StoreFailureMessage.h"
#include "shell/WindowMessages.h"
#include "shell/account/SessionCheck.h"
#include "shell/controls/CDlgProgress.h"
#include "shell/controls/CDlgWaitingImg.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/StoreTransaction.h"

#include <QCoreApplication>
#include <QFile>
#include <set>

namespace {

const std::set<int> kMajorTypes = {1, 2, 3, 4, 8, 9, 10, 11, 14, 15, 61, 62, 83, 91, 92, 93, 94};
const std::set<int> kTaxInclusiveTypes = {9, 15, 61, 62, 83, 92, 93};
constexpr int kBlockchainType = 21;
constexpr int kGeneralType = 36;
constexpr int kFiscalType = 38;
constexpr int kFiscalType2 = 34;

QString JsonTopLevelText(const QString& json, const char* key)
{
    Json::Value root;
    if (!JsonParseString(json.toStdString(), root) || !root.isObject())
        return {};
    return JsonGetCString(root, key);
}

// The answer's detail and row together or not at all; the upload state and the custom fields stay
// as the row holds them.
int StoreRecheckedRow(DatabaseManage_sqlite& store, const InvoiceRecord& answer, const InvoiceRecord& row)
{
    StoreTransaction transaction(store);
    if (const int rc = transaction.BeginResult())
        return rc;
    if (const int rc = store.UpdateInvoiceInfoVal(BuildRecordJson(answer), row.vid))
        return rc;
    if (const int rc = store.UpdateRecheckedInvoice(answer, row.id))
        return rc;
    return transaction.Commit();
}

// An answer not stored is dropped, and so is the voucher file fetched for it.
void DropAnswerVoucher(DatabaseManage_sqlite& store, const InvoiceRecord& answer, const InvoiceRecord& row)
{
    if (answer.voucherPath == row.voucherPath || KindOfVoucher(answer) != VoucherKind::Written)
        return;
    bool named = true;
    if (store.IsFileNamedByRows(answer.voucherPath, named) == 0 && !named)
        QFile::remove(answer.voucherPath);
}

} // namespace

void CViewGetImageScanPro::OnShowProgress()
{
    if (!m_dlgProgress->isVisible())
        m_dlgProgress->DoModal();
}

// Called by a worker: the dialog shows on the user-interface thread and closes itself once the
// worker sets its position to the upper bound.
CDlgProgress& CViewGetImageScanPro::ShowWorkerProgress(int upper, const QString& text, bool canCancel)
{
    CDlgProgress& progress = *m_dlgProgress;
    progress.m_nLower = 0;
    progress.m_nUpper = upper;
    progress.m_nPos = 0;
    progress.m_bCanCancel = canCancel;
    progress.m_bRunning = true;
    progress.SetText(text);
    progress.m_strText2 = QString();
    progress.ApplyRange();
    progress.UpdateCancelButton();
    QCoreApplication::postEvent(this, new AppMessageEvent(WM_SHOW_PROGRESS));
    return progress;
}

void CViewGetImageScanPro::OnBnClickedUpload()
{
    if (!m_doc)
        return;
    if (!SessionStillValid() || m_state->workerBusy)
        return;
    if (RefuseWhileRecognising(false))
        return;
    if (m_vecCheckedRecords.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("请勾选[待上传]的数据！"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    m_doc->m_ctxRecognition.m_pView = this;
    m_state->workerBusy = 1;
    const QList<InvoiceRecord> checked = m_vecCheckedRecords;
    if (!m_state->pushWorker.Start(
            [link = CaptureViewLink(this), checked] { ThreadPushData(link, checked); }))
        m_state->workerBusy = 0; // the last push is just ending: press again
}

// The progress dialog belongs to the view: the worker moves it, and reads its cancel button, on the
// user-interface thread. Once the view is closing the worker counts as cancelled.
int CViewGetImageScanPro::ThreadPushData(CaptureViewLink link, QList<InvoiceRecord> checked)
{
    const int upper = static_cast<int>(checked.size());
    link.Call([upper](CViewGetImageScanPro& view) {
        view.ShowWorkerProgress(upper, QStringLiteral("数据推送"), true);
    });
    const std::shared_ptr<CaptureWorkerState> state = link.State();
    ScopeExit end{[&link, state] {
        link.Call([](CViewGetImageScanPro& view) {
            view.m_dlgProgress->m_nPos = view.m_dlgProgress->m_nUpper.load();
        });
        state->workerBusy = 0;
    }};
    CurlTransfer::SetThreadAbortFlag(&state->abort);
    DatabaseManage_sqlite store;
    if (store.ConnDataBase() != 0)
        return -1;
    const bool pushOn = IsDataPushOn();
    PdfEngine* engine = &link.Doc()->m_pdfEngine;
    int processed = 0;
    int failed = 0;
    bool answerKept = false;
    for (const InvoiceRecord& ticked : checked) {
        if (state->stop || answerKept)
            break;
        // The row as it is now: recognition or an edit may have changed it since the tick.
        InvoiceRecord record;
        bool moved = false;
        if (const std::optional<int> pushed =
                pushOn ? PushStoredRow(store, ticked.id, record, engine) : std::nullopt) {
            const int code = *pushed;
            if (code != 0 && CurlTransfer::LastTransferCut())
                break; // the close cut it: the row stays as it was before this push
            ++processed;
            moved = true;
            if (code != 0)
                ++failed;
            // An answer the store would not take is kept and still counts as this push's; the rows
            // after it wait for the next upload, as they were. The timer's ticks write it later.
            answerKept = !PushAnswerWrite::Write(store, record.id, record.uploadState);
            if (answerKept)
                link.ArmCheckTimer(kCheckTimerMs);
        }
        const bool running = link.Ask(
            [moved, processed](CViewGetImageScanPro& view) {
                if (moved)
                    view.m_dlgProgress->m_nPos = processed;
                return view.m_dlgProgress->m_bRunning.load();
            },
            false);
        if (!running)
            break; // cancelled: this record was the last
    }
    ReloadPageOnWorker(link, store, false);
    const int total = static_cast<int>(checked.size());
    const QString text = total <= processed - failed ? QStringLiteral("上传已完成!")
                                                     : QStringLiteral("已经上传%1张发票,未上传%2张发票!")
                                                           .arg(processed - failed)
                                                           .arg(total - processed + failed);
    // The store's box before the end box, one after the other: the run has nothing left to do.
    link.Call([&text, answerKept](CViewGetImageScanPro& view) {
        if (answerKept)
            view.ReportUnwrittenAnswer();
        ShowMessageBox(&view, text);
    });
    return 0;
}

void CViewGetImageScanPro::OnBnClickedRecheck()
{
    if (!m_doc)
        return;
    if (!SessionStillValid() || RefuseWhileRecognising(false))
        return;
    if (m_vecCheckedRecords.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("请勾选[待审核]的数据！"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    m_doc->m_ctxRecognition.m_pView = this;
    m_state->workerBusy = 1;
    const QList<InvoiceRecord> checked = m_vecCheckedRecords;
    m_dlgWaitRecheck->m_bGoOn = 1;
    m_dlgWaitRecheck->m_bBusy = 1;
    const auto job = [link = CaptureViewLink(this), checked, clock = m_localClock] {
        ThreadRecheck(link, checked, clock);
    };
    if (!m_state->recheckWorker.Start(job)) {
        ShowMessageBox(this, QStringLiteral("已存在重审操作，请等待···"), QMessageBox::Ok,
                       QMessageBox::Warning);
        return;
    }
    m_dlgWaitRecheck->DoModal();
}

int CViewGetImageScanPro::ThreadRecheck(CaptureViewLink link, QList<InvoiceRecord> checked,
                                        std::function<QDateTime()> localClock)
{
    const std::shared_ptr<CaptureWorkerState> state = link.State();
    bool unwritten = false;
    ScopeExit end{[&link, state, &unwritten] {
        state->workerBusy = 0;
        link.Call([](CViewGetImageScanPro& view) { view.m_dlgWaitRecheck->m_bBusy = 0; });
        if (unwritten) // once the wait has closed
            link.Post([](CViewGetImageScanPro& view) { ShowStoreFailure(&view); });
    }};
    CurlTransfer::SetThreadAbortFlag(&state->abort);
    DatabaseManage_sqlite store;
    if (store.ConnDataBase() != 0)
        return -1;
    const std::shared_ptr<const SystemSettingInfo> settings = SystemSettingSnapshot();
    const QString repeatCheck = QStringLiteral("重复录入检测");
    for (const InvoiceRecord& ticked : checked) {
        if (state->stop)
            break;
        // The row as it is now, not the copy taken at the tick: recognition may have filled it since.
        InvoiceRecord record;
        if (store.GetInvoiceById(ticked.id, record) != 0)
            continue; // deleted meanwhile
        InvoiceRecord answer;
        if (!RecheckRecord(store, record, answer))
            continue; // refused or failed: the row stays as it was
        KeepRecordAmounts(answer, record);
        const DuplicateKeys keys = DuplicateKeysOf(answer, settings->vecInvoiceType);
        QString hit;
        if (store.CheckRepeatEntry(answer, keys.ticket, keys.code, keys.number, true, &record, hit) >= 1) {
            MarkCheckFailed(answer, repeatCheck, hit);
            answer.examineState = kExamineDuplicate;
        } else {
            for (InvoiceCheckResult& check : answer.linkInfo)
                if (check.name == repeatCheck) {
                    check.code = InvoiceCheckResult::NotRun;
                    break;
                }
        }
        ApplyCrossYearRule(answer, settings->invoiceSetups.bCheckCrossYear != 0,
                           settings->invoiceSetups.checkCrossYear,
                           localClock ? localClock() : QDateTime::currentDateTime());
        // The service has answered: a busy store is waited for, as for a push's answer.
        if (const int rc =
                BusyStoreWrite::Run(store, [&] { return StoreRecheckedRow(store, answer, record); })) {
            link.Log(QStringLiteral("重新审核结果未能写入数据库(%1): ID=%2").arg(rc).arg(record.id));
            DropAnswerVoucher(store, answer, record);
            unwritten = true;
            break; // the rows after it would wait for the store as long: they stay as they were
        }
    }
    ReloadPageOnWorker(link, store, false);
    if (unwritten) // the rows stay ticked for another try
        link.Call([&checked](CViewGetImageScanPro& view) { view.KeepTicks(checked); });
    return 0;
}

// The verification request of the record's type; a type without one answers the record itself
// for manual review. False when the request did not succeed.
bool CViewGetImageScanPro::RecheckRecord(DatabaseManage_sqlite& store, const InvoiceRecord& checked,
                                         InvoiceRecord& answer)
{
    const int type = checked.invoiceType;
    InvoiceElementInfo el;
    el.invoiceType = type;
    el.invoiceCode = checked.invoiceCode;
    el.invoiceNumber = checked.invoiceNumber;
    el.checkCode = checked.checkCode;
    el.imgPath = checked.imgPath; // names the voucher file; not sent
    el.fileName = checked.imgPath.mid(checked.imgPath.lastIndexOf(u'/') + 1);
    int blockchain = 0;
    int general = 0;
    int fiscal = 0;
    if (kMajorTypes.count(type)) {
        el.billingDate = checked.billingDate;
        el.amount = kTaxInclusiveTypes.count(type) ? checked.amountTax : checked.totalAmount;
    } else if (type == kBlockchainType || type == kGeneralType) {
        QString stored;
        store.GetInvoiceInfoVal(checked.vid, stored);
        el.salesTaxNo = JsonTopLevelText(stored, "salesTaxNo");
        blockchain = type == kBlockchainType ? 1 : 0;
        general = type == kGeneralType ? 1 : 0;
        if (general) {
            el.billingDate = checked.billingDate;
            el.amount = checked.amountTax;
            el.orderNo = JsonTopLevelText(stored, "orderNo");
        }
    } else if (type == kFiscalType || type == kFiscalType2) {
        fiscal = kFiscalType;
        el.billingDate = checked.billingDate;
        el.amount = checked.amountTax;
        if (el.checkCode.isEmpty())
            el.checkCode = LastFieldValue(checked, QStringLiteral("checkCode"));
        el.val = checked.invoiceInfo;
    } else {
        answer = checked;
        answer.examineState = kExamineManual;
        return true;
    }
    QString message;
    return CHttpsCommon::AddInvoiceElementPur_Pro(checked.collectionType, answer, blockchain, g_CurUser.uid,
                                                  message, general, fiscal, el) == 0;
}
