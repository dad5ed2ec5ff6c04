// Opening an invoice of the list for review, and finishing the review when the dialog saved it.
#include "capture/CViewGetImageScanPro.h"

#include "capture/BusyStoreWrite.h"
#include "capture/CaptureDialogs.h"
#include "capture/CrossYearRule.h"
#include "capture/InvoicePush.h"
#include "capture/KeptPushAnswers.h"
#include "capture/PushAnswerWrite.h"
#include "capture/RecognitionRecords.h"
#include "cloud/CurlTransfer.h"
#include "core/CodeTables.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/StoreFailureMessage.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/StoreTransaction.h"
#include "store/StoreWriteLock.h"

#include <QPointer>
#include <QScrollBar>
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace {

constexpr int kDoubleClickKey = 2646;
constexpr qint64 kDoubleClickGuardMs = 500;

// Types whose review keeps the dialog's check results.
constexpr int kTypesWithoutLocalChecks[] = {1,  2,  3,  4,  8,  9,  10, 11, 14, 15, 21,
                                            34, 36, 38, 61, 62, 83, 91, 92, 93, 94};

bool HasLocalChecks(int invoiceType)
{
    return std::find(std::begin(kTypesWithoutLocalChecks), std::end(kTypesWithoutLocalChecks), invoiceType) ==
           std::end(kTypesWithoutLocalChecks);
}

// Every check of the record "不检测" but OCR passed, and the duplicate check failed when hitText is set.
void SetLocalCheckResults(InvoiceRecord& record, const QString& hitText)
{
    const QString ocr = QStringLiteral("OCR识别"), repeat = QStringLiteral("重复录入检测");
    for (InvoiceCheckResult& check : record.linkInfo) {
        check.code = InvoiceCheckResult::NotRun;
        check.msg = QStringLiteral("不检测");
    }
    const auto set = [&](const QString& name, int code, const QString& msg) {
        for (InvoiceCheckResult& check : record.linkInfo)
            if (check.name == name) {
                check.code = code;
                check.msg = msg;
                return;
            }
        record.linkInfo.append({code, name, msg});
    };
    set(ocr, InvoiceCheckResult::Passed, QStringLiteral("检测成功"));
    if (!hitText.isEmpty())
        set(repeat, InvoiceCheckResult::Failed, hitText);
}

// What a reviewed row to push is stored with until its push answers: not pushed, and still one the
// receiving system has when its newest answer says so, so that a push cut meanwhile leaves its next
// push going as an update.
QString ReviewedUploadState(InvoiceRecord row, const QString& newestAnswer)
{
    row.uploadState = newestAnswer.startsWith(u'0') ? ChangedSincePushState() : NotPushedState();
    MarkUnpushedWithoutAmount(row);
    return row.uploadState;
}

} // namespace

QStringList CViewGetImageScanPro::ReviewFilterTexts() const
{
    const CaptureFilter& f = m_filter;
    return {f.year,   f.month,     f.day,       f.code,     f.number, f.seller, f.buyer,    f.types,
            f.states, f.amountMin, f.amountMax, f.dateFrom, f.dateTo, f.goods,  f.inputter, f.upload};
}

bool CViewGetImageScanPro::OnNMDblclkList(int row)
{
    const qint64 now = m_tickSource();
    const auto last = m_mapClickTicks.find(kDoubleClickKey);
    if (last != m_mapClickTicks.end() && now - last->second < kDoubleClickGuardMs)
        return false;
    m_mapClickTicks[kDoubleClickKey] = now;
    InvoiceRecord listed;
    if (!m_doc || row < 0 || IsWorkerBusy() || !LockedGetRecord(row, listed) ||
        listed.examineState == kExaminePending)
        return false;
    const ReviewDialogRunner& run = GetReviewDialogRunner();
    if (!run)
        return false;
    ReviewRequest request;
    request.records = m_state->pageRecords.Snapshot();
    request.current = listed;
    request.index = row;
    request.filter = ReviewFilterTexts();
    request.page = m_nCurPage;
    // The dialog stores its result before it closes: the user keeps the typed values until the
    // store holds them. Its push goes out once the dialog has closed.
    std::optional<ReviewPush> push;
    request.save = [this, &push](QWidget* dialog, InvoiceRecord& result, const InvoiceRecord& saved) {
        return FinishReview(dialog, result, saved, push);
    };
    const QPointer<CViewGetImageScanPro> alive(this);
    const ReviewOutcome outcome = run(*m_doc, this, request);
    if (alive && push)
        PushReviewedRecord(push->row, push->json);
    if (alive) // not when the view went while the store or the push waited
        ReloadAfterReviewWhenFree(outcome.current);
    return true;
}

bool CViewGetImageScanPro::FinishReview(QWidget* dialog, InvoiceRecord& result, const InvoiceRecord& saved,
                                        std::optional<ReviewPush>& push)
{
    DatabaseManage_sqlite& store = m_doc->m_dbManage;
    if (HasLocalChecks(result.invoiceType)) {
        const DuplicateKeys keys = DuplicateKeysOf(result, g_SystemSetting.vecInvoiceType);
        QString hitText;
        // The saved row is left out, not the double-clicked one: the user may have paged since.
        const int matches =
            store.CheckRepeatEntry(result, keys.ticket, keys.code, keys.number, true, &saved, hitText);
        const bool repeated = matches >= 2;
        SetLocalCheckResults(result, repeated ? hitText : QString());
        result.examineState = repeated ? kExamineDuplicate : kExamineManual;
    }
    // With the rule off the dialog's results stand.
    ApplyCrossYearRuleWhenOn(result, g_SystemSetting.invoiceSetups, m_localClock());
    const bool pushing = IsDataPushOn();
    if (pushing)
        MarkUnpushedWithoutAmount(result);
    const QString json = BuildRecordJson(result);
    // Another program may hold the store: the dialog keeps running while the write waits for it.
    // A close meanwhile does not stop the write; the push is then left to the upload button.
    bool abandoned = false;
    const std::optional<std::pair<int, InvoiceRecord>> stored = WaitOffUiToEnd(
        dialog,
        [json, row = InvoiceRecord(result), saved, pushing] {
            DatabaseManage_sqlite own; // this thread's own connection
            InvoiceRecord pushed;
            const int rc = BusyStoreWrite::Run(
                own, [&] { return StoreReviewedRecord(own, json, row, saved, pushing, pushed); });
            return std::pair{rc, pushed};
        },
        &abandoned);
    if (!stored) // the dialog went during the wait
        return false;
    if (stored->first != 0) {
        // Nothing goes to the receiving system that the store does not hold.
        Log(QStringLiteral("审核结果未能写入数据库(%1): ID=%2").arg(stored->first).arg(saved.id));
        ShowStoreFailure(dialog);
        return false;
    }
    if (pushing && !abandoned && stored->second.id != 0)
        push = ReviewPush{stored->second, json};
    return true;
}

void CViewGetImageScanPro::ReloadAfterReviewWhenFree(const InvoiceRecord& shown)
{
    if (!offui::Refused()) {
        ReloadAfterReview(shown);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, shown] { ReloadAfterReview(shown); }, Qt::QueuedConnection);
}

void CViewGetImageScanPro::ReloadAfterReview(const InvoiceRecord& shown)
{
    QScrollBar* scroll = m_listInvoice->verticalScrollBar();
    const int offset = scroll->value();
    CaptureFilter filter = m_filter;
    filter.dateFrom.clear();
    filter.dateTo.clear();
    QList<InvoiceRecord> records;
    if (GetPutInInvoices(kQueryAllFilters, filter, records, m_nTotalRows, m_nPageCount, m_nCurPage) != 0)
        return;
    LockedAssignRecords(records);
    UpdatePageLabel();
    for (int row = 0; row < records.size(); ++row)
        if (records[row].id == shown.id) {
            m_listInvoice->SelectItem(row);
            m_listInvoice->selectionModel()->setCurrentIndex(m_listInvoice->model()->index(row, 0),
                                                             QItemSelectionModel::NoUpdate);
            break;
        }
    scroll->setValue(offset);
    m_mapCheckedRecords.clear();
    m_vecCheckedRecords.clear();
}

// The detail and the row in one transaction: a kill leaves both as they were or both reviewed.
// A row about to be pushed is stored as not pushed; its push's answer is written when it comes.
// That state takes the place of an earlier push's answer still kept: the store write lock is held
// from before the row is read until the kept answer gave way, so that answer can neither land
// unseen before the read nor over the reviewed values afterwards.
int CViewGetImageScanPro::StoreReviewedRecord(DatabaseManage_sqlite& store, const QString& json,
                                              InvoiceRecord row, const InvoiceRecord& saved, bool pushing,
                                              InvoiceRecord& pushed)
{
    pushed = InvoiceRecord();
    // A row gone meanwhile reads as none (ID 0): nothing of it is pushed.
    const auto read = [&store, id = saved.id](InvoiceRecord& into) {
        const int rc = store.GetInvoiceById(id, into);
        return rc == DatabaseManage_sqlite::kNoSuchRow ? 0 : rc;
    };
    const std::lock_guard<std::recursive_mutex> hold(g_StoreWriteLock);
    InvoiceRecord before;
    StoreTransaction transaction(store);
    int rc = transaction.BeginResult();
    if (rc == 0 && pushing)
        rc = read(before);
    std::optional<QString> kept;
    if (pushing) {
        kept = KeptPushAnswers::Peek(saved.id); // its writer waits for the lock held here
        row.uploadState = ReviewedUploadState(row, kept.value_or(before.uploadState));
    }
    if (rc == 0)
        rc = store.UpdateInvoiceInfoVal(json, row.vid);
    if (rc == 0)
        rc = store.UpdateInvoiceBaseInfo(row, saved, !pushing);
    InvoiceRecord after;
    if (rc == 0 && before.id != 0)
        rc = read(after);
    rc = rc == 0 ? transaction.Commit() : rc;
    if (rc == 0 && kept)
        KeptPushAnswers::Supersede(saved.id);
    if (rc == 0) {
        pushed = after;
        MarkUnpushedWithoutAmount(pushed); // goes as new, whatever the receiving system took before
    }
    return rc;
}

// After the commit: the receiving system may be slow, and the window keeps running while it
// answers. A kill, or a close that cuts the push, leaves the row as stored, not pushed, for the
// upload button to send (as an update when the receiving system had it before). An answer that came
// is written on the push's thread, even when a close request came meanwhile, and the store may keep
// it waiting.
void CViewGetImageScanPro::PushReviewedRecord(const InvoiceRecord& row, const QString& json)
{
    PdfEngine* engine = &m_doc->m_pdfEngine;
    const std::optional<bool> written =
        WaitOffUi(this, [record = InvoiceRecord(row), json, engine]() mutable {
            if (SendInvoicePush(record, json, engine) != 0 && CurlTransfer::LastTransferCut())
                return true;
            DatabaseManage_sqlite own; // this thread's own connection
            return PushAnswerWrite::Write(own, record.id, record.uploadState);
        });
    if (written && !*written) {
        ArmCheckTimer(); // its ticks write the answer once the store takes it
        PushAnswerWrite::ReportUnwritten(this);
    }
}
