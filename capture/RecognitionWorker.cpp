#include "capture/RecognitionWorker.h"

#include "capture/BusyStoreWrite.h"
#include "capture/CViewGetImageScanPro.h"
#include "capture/CrossYearRule.h"
#include "capture/InvoicePush.h"
#include "capture/PushAnswerWrite.h"
#include "capture/RecognisedPage.h"
#include "capture/RecognitionRecords.h"
#include "capture/ScanRoad.h"
#include "cloud/CurlTransfer.h"
#include "cloud/UserInfo.h"
#include "cloud/requests/CRecognitionRequests.h"
#include "cloud/requests/CVerificationRequests.h"
#include "core/CodeTables.h"
#include "core/Folders.h"
#include "core/ScopeExit.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/controls/CDlgProgress.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/StoreBusy.h"
#include "store/StoreTransaction.h"

namespace {

constexpr int kMaxRedos = 3;

// Why a verified row failed: the first failed check, else its examine state.
QString FailureReason(const InvoiceRecord& record, const QString& message)
{
    for (const InvoiceCheckResult& check : record.linkInfo)
        if (check.code == InvoiceCheckResult::Failed)
            return check.name + u':' + check.msg;
    const QString state = GetExamineStateText(record.examineState);
    return state.isEmpty() ? message : state;
}

} // namespace

RecognitionWorker::RecognitionWorker(CaptureViewLink link, std::function<QDateTime()> localClock)
    : m_link(std::move(link)), m_state(m_link.State()), m_doc(m_link.Doc()),
      m_localClock(std::move(localClock))
{
}

int RecognitionWorker::Run()
{
    Log(QStringLiteral(" Enter ThreadCheckFuncPro\n"));
    ScopeExit clearRunning{[this] {
        m_state->checkRunning = 0;
        // A page queued after the last look at the queue found the timer armed: arm it again.
        if (!m_state->stop && m_doc->m_queRecognition.HasWork())
            OnView([](CViewGetImageScanPro& view) { view.ArmCheckTimer(); });
    }};
    // Closing the view cuts an upload under way; its entry stays queued.
    CurlTransfer::SetThreadAbortFlag(&m_state->abort);
    DatabaseManage_sqlite store;
    if (store.ConnDataBase() != 0)
        return -1;
    // Also at the close: the answer is tried once more within its bound.
    if (!StoreKeptAnswer(store))
        return 0;
    RecognitionQueue& queue = m_doc->m_queRecognition;
    while (!m_state->stop && queue.HasWork()) {
        const RecognitionQueue::Fronts front = queue.ReadFronts();
        if (!front.kind) {
            ProcessExcelEntry(store); // rows left behind by a cleared batch
            continue;
        }
        if (!front.path) {
            ProcessExcelEntry(store);
            queue.PopKind();
            continue;
        }
        if (!ProcessImageEntry(store, *front.path, front.origName.value_or(QString()), *front.kind))
            break;
    }
    Log(QStringLiteral(" Leave ThreadCheckFuncPro\n"));
    return 0;
}

bool RecognitionWorker::ProcessImageEntry(DatabaseManage_sqlite& store, const QString& path,
                                          const QString& name, int kind)
{
    // The reload queues stored rows by their input way; anything but a scan goes as an import.
    const int uploadKind = kind == RecognitionQueue::kScannedPage ? kind : RecognitionQueue::kImportedFile;
    QString message;
    QList<InvoiceRecord> answers;
    int code = 0;
    bool cut = false;
    {
        // The upload and the downloads its answer names end even when a close begins meanwhile:
        // the service keeps the page, so its answer is stored as any other.
        const CurlTransfer::Step step;
        code = CRecognitionRequests::AddInvoiceImagePur_Pro(message, g_CurUser.uid, path, name, uploadKind,
                                                            answers);
        cut = CurlTransfer::LastTransferCut();
    }
    const bool recognised = code == 0 && !answers.isEmpty();
    if (!recognised && cut)
        return false; // no answer came before the close cut it: the entry stays queued
    if (recognised)
        RecognisedPage::Step("recognised");
    return StoreAnswer(store, {path, name, uploadKind, recognised, answers});
}

bool RecognitionWorker::StoreKeptAnswer(DatabaseManage_sqlite& store)
{
    std::optional<KeptPageAnswer::Answer> kept = m_state->keptAnswer.Take();
    return !kept || StoreAnswer(store, std::move(*kept));
}

bool RecognitionWorker::StoreAnswer(DatabaseManage_sqlite& store, KeptPageAnswer::Answer answer)
{
    const Outcome outcome = answer.recognised ? StorePage(store, answer.records, answer.path)
                                              : StoreFailure(store, answer.path, answer.name);
    RecognitionQueue& queue = m_doc->m_queRecognition;
    if (outcome == Outcome::Busy || outcome == Outcome::Refused) {
        const QString path = answer.path;
        if (KeepUnwritten(std::move(answer), outcome))
            return false;
        // Dropped: the page leaves the queue for the rest of the run, its row still waiting.
        if (queue.ReadFronts().path == path)
            queue.PopImage();
        return true;
    }
    if (outcome == Outcome::Redo) {
        if (++m_redos[answer.path] <= kMaxRedos)
            queue.AppendImage(answer.path, answer.name, answer.kind);
        else
            Log(QStringLiteral("识别结果保存失败，不再重试: ") + answer.path);
    }
    if (queue.ReadFronts().path == answer.path)
        queue.PopImage();
    return true;
}

// Sending the page again would only bring the same answer: it waits for the store. The box shows
// without holding the worker, so the answer lands and the next pages go while it is open.
bool RecognitionWorker::KeepUnwritten(KeptPageAnswer::Answer answer, Outcome outcome)
{
    const QString path = answer.path;
    const bool kept = m_state->keptAnswer.Keep(std::move(answer), outcome == Outcome::Refused);
    Log(kept ? QStringLiteral("识别结果未能写入数据库，稍后再试: ") + path
             : QStringLiteral("识别结果多次被数据库拒绝，本次运行不再上传: ") + path);
    PushAnswerWrite::ReportUnwrittenLater(m_link, !kept);
    return kept;
}

RecognitionWorker::Outcome RecognitionWorker::Unwritten(int rc)
{
    return StoreBusyCode(rc) ? Outcome::Busy : Outcome::Refused;
}

void RecognitionWorker::ReplacePageRecord(const InvoiceRecord& record, const QString& path, bool byStem)
{
    const auto stem = [](const QString& p) { return p.left(p.lastIndexOf(u'.')); };
    QString ofdImage = path;
    if (path.endsWith(QStringLiteral(".ofd")))
        ofdImage = stem(path) + QStringLiteral(".png");
    PageRecords& records = m_state->pageRecords;
    for (int i = 0; i < records.Count(); ++i) {
        InvoiceRecord listed;
        if (!records.Get(i, listed))
            break;
        const bool hit = byStem ? stem(listed.imgPath) == stem(path)
                                : listed.imgPath == path || listed.imgPath == ofdImage;
        if (hit) {
            records.Set(i, record);
            return;
        }
    }
}

// The listed row a further page was merged into shows the merged file: the merger removed the
// pages it was made of.
void RecognitionWorker::ShowMergedFile(const InvoiceRecord& merged)
{
    const int rowId = merged.pageText.toInt(); // the stored row, as the duplicate check named it
    PageRecords& records = m_state->pageRecords;
    for (int i = 0; i < records.Count(); ++i) {
        InvoiceRecord listed;
        if (records.Get(i, listed) && listed.id == rowId) {
            listed.imgPath = merged.imgPath;
            listed.pdfHasText = merged.pdfHasText;
            listed.mergePage = merged.mergePage;
            records.Set(i, listed);
            return;
        }
    }
}

RecognitionWorker::Outcome RecognitionWorker::StoreFailure(DatabaseManage_sqlite& store, const QString& path,
                                                           const QString& name)
{
    InvoiceRecord record;
    int id = 0;
    const int rc = BusyStoreWrite::Run(store, [&] {
        record = RecognitionFailureRecord(path, name);
        return WriteFailureRecord(store, record, path, id);
    });
    if (rc != 0)
        return Unwritten(rc); // the placeholder still waits
    if (m_state->stop)
        return Outcome::Stored; // closing: the view's part is left out
    record.id = id;
    ReplacePageRecord(record, path, false);
    OnView([record](CViewGetImageScanPro& view) { view.RefreshPageAfterCheck(false, record); });
    return Outcome::Stored;
}

int RecognitionWorker::WriteFailureRecord(DatabaseManage_sqlite& store, InvoiceRecord& record,
                                          const QString& path, int& id)
{
    StoreTransaction transaction(store);
    if (transaction.BeginResult() != 0)
        return transaction.BeginResult();
    int vid = 0;
    if (const int rc = store.InsertInvoiceInfo(QString::fromUtf8(kFailureDetailJson), vid))
        return rc; // a refused write never passes for a stored row
    record.vid = vid;
    int rc = store.SaveRecognizedInvoice(id, record);
    // An OFD page is listed by its rendered image.
    if (rc != 0 && path.endsWith(QStringLiteral(".ofd"))) {
        record.imgPath = path.left(path.lastIndexOf(u'.')) + QStringLiteral(".png");
        rc = store.SaveRecognizedInvoice(id, record);
    }
    return rc != 0 ? rc : transaction.Commit();
}

// One transaction for the whole page: a kill leaves either its placeholder waiting (the page
// goes up again at the next start) or every invoice of it stored. Nothing in it waits on the
// network, on a PDF or on the user-interface thread. A busy store is waited for as a push answer's.
RecognitionWorker::Outcome RecognitionWorker::StorePage(DatabaseManage_sqlite& store,
                                                        const QList<InvoiceRecord>& answers,
                                                        const QString& path)
{
    std::optional<RecognisedPage> page;
    const int rc = BusyStoreWrite::Run(store, [&] {
        page.emplace(store, m_doc->m_pdfEngine, path, answers, LocalNow());
        const int planned = page->Plan();
        return planned != 0 ? planned : page->Write();
    });
    if (rc == RecognisedPage::kRedo)
        return Outcome::Redo;
    if (rc != 0)
        return Unwritten(rc);
    RecognisedPage::Step("page committed");
    page->RemoveConsumed();
    // Closing: the page is stored; what follows is the view's, and the push waits for the
    // upload button.
    if (m_state->stop)
        return Outcome::Stored;
    PushStored(store, *page);
    ListStored(*page, path);
    RecognisedPage::Step("page listed");
    return Outcome::Stored;
}

// After the commit: a kill before the push leaves the row "not pushed", as the upload button
// can send it again. Each answer is pushed in place, so the list shows what its push answered.
void RecognitionWorker::PushStored(DatabaseManage_sqlite& store, RecognisedPage& page)
{
    if (!IsDataPushOn())
        return;
    for (StoredAnswer& stored : page.Answers()) {
        if (stored.foldedIntoRow)
            continue;
        if (!PushStoredRecord(store, stored.record))
            return;
        RecognisedPage::Step("pushed");
    }
}

bool RecognitionWorker::PushStoredRecord(DatabaseManage_sqlite& store, InvoiceRecord& record)
{
    const QString stored = record.uploadState;
    const int code = PushInvoiceRecord(record, record.invoiceInfo, &m_doc->m_pdfEngine);
    if (code != 0 && CurlTransfer::LastTransferCut()) {
        record.uploadState = stored; // the close cut it: the row stays "not pushed" for the upload button
        return false;
    }
    // An answer the store would not take is kept and written later; until then the row is listed
    // as it holds it.
    if (!PushAnswerWrite::Write(store, record.id, record.uploadState, m_link))
        record.uploadState = stored;
    return true;
}

void RecognitionWorker::ListStored(const RecognisedPage& page, const QString& path)
{
    const int count = static_cast<int>(page.Answers().size());
    PageRecords& records = m_state->pageRecords;
    for (const StoredAnswer& stored : page.Answers()) {
        const InvoiceRecord& record = stored.record;
        if (count > 1 && stored.index == 0) {
            for (int i = 0; i < records.Count(); ++i) {
                InvoiceRecord listed;
                if (records.Get(i, listed) && listed.imgPath == path) {
                    listed.imgPath = record.imgPath;
                    listed.origFileName = record.origFileName;
                    records.Set(i, listed);
                }
            }
        } else if (stored.index > 0) {
            InvoiceRecord placeholder =
                PlaceholderRecord(record.imgPath, record.origFileName, record.collectionType);
            placeholder.createTime = record.createTime;
            OnView([placeholder](CViewGetImageScanPro& view) { view.RefreshListRow(placeholder); });
            records.Add(placeholder);
        }
        // A further page folds into the listed row of its invoice; its own row goes with the refresh.
        if (stored.foldedIntoRow)
            ShowMergedFile(record);
        else
            ReplacePageRecord(record, record.imgPath, record.pageMerged);
        InvoiceRecord shown = record;
        bool remove = record.pageMerged;
        if (record.pageNumber != 0) {
            // The merge replaced a failed page's row: that row leaves the list, the merged one stays.
            shown.pageText = QString::number(record.pageNumber);
            remove = false;
        }
        OnView([remove, shown](CViewGetImageScanPro& view) { view.RefreshPageAfterCheck(remove, shown); });
    }
}

void RecognitionWorker::ProcessExcelEntry(DatabaseManage_sqlite& store)
{
    RecognitionQueue& queue = m_doc->m_queRecognition;
    const int total = static_cast<int>(queue.RowCount());
    if (total == 0)
        return;
    ExcelRowList failed;
    int successes = 0;
    int done = 0;
    OnView([total](CViewGetImageScanPro& view) {
        view.ShowWorkerProgress(total, QStringLiteral("Excel导入:"), false);
    });
    // The dialog belongs to the view: it is moved on the view's thread, while the view is there.
    ScopeExit closeProgress{[this] {
        OnView([](CViewGetImageScanPro& view) {
            view.ProgressDialog()->m_nPos = view.ProgressDialog()->m_nUpper.load();
        });
    }};
    while (!m_state->stop) {
        std::optional<InvoiceElementInfo> row = queue.TakeRow();
        if (!row)
            break;
        if (!row->errorText.isEmpty()) // refused by the reader: never sent
            failed.append(*row);
        else if (!VerifyExcelRow(store, *row))
            failed.append(*row);
        else
            ++successes;
        ++done;
        m_link.Post([done, total](CViewGetImageScanPro& view) {
            view.ProgressDialog()->m_strText2 =
                QStringLiteral("正在查验第 %1 条,共 %2 条").arg(done).arg(total);
            view.ProgressDialog()->m_nPos = done;
        });
    }
    if (done == 0)
        return; // closing before the first row: the rows stay queued
    CQuorvaneDoc* doc = m_doc;
    OnView([doc, failed, successes](CViewGetImageScanPro& view) {
        if (!failed.isEmpty()) {
            doc->m_vecFailedRows = failed;
            view.OfferFailedRowsWorkbook(successes, failed);
            // Offered once: the report on the next idle tick must not ask again.
            doc->m_vecFailedRows.clear();
        }
    });
    OnView([](CViewGetImageScanPro& view) { view.RequestReload(); });
}

// True when the row was verified, is no duplicate and was stored; else row.errorText says why.
bool RecognitionWorker::VerifyExcelRow(DatabaseManage_sqlite& store, InvoiceElementInfo& row)
{
    InvoiceRecord record;
    QString message;
    const int code = CVerificationRequests::AddInvoiceElementPur_Pro(RecognitionQueue::kExcelRows, record, 0,
                                                                     g_CurUser.uid, message, 0, 0, row);
    if (code == 0)
        ApplyCrossYearRuleWhenOn(record, SystemSettingSnapshot()->invoiceSetups, LocalNow());
    const int state = record.examineState;
    if (code != 0 || state == kExamineFailed || state == kExamineVerifyFailed || state == kExamineDuplicate) {
        row.errorText = code != 0 && !message.isEmpty() ? message : FailureReason(record, message);
        return false;
    }
    QString hit;
    const QString number = record.invoiceNumber.isEmpty() ? row.invoiceNumber : record.invoiceNumber;
    const QString codeKey = record.invoiceCode.isEmpty() ? row.invoiceCode : record.invoiceCode;
    if (store.CheckRepeatEntry(record, QString(), codeKey, number, false, nullptr, hit) >= 1) {
        row.errorText = hit;
        return false;
    }
    // The answer's own detail text fills the fields but is not kept: the row's detail, and what
    // its push sends, is built from the verified fields.
    record.invoiceInfo = BuildRecordJson(record);
    // Both rows in one transaction; the push follows the commit, never inside it.
    record.uploadState = NotPushedState();
    {
        StoreTransaction transaction(store);
        int vid = 0;
        bool stored = store.InsertInvoiceInfo(record.invoiceInfo, vid) == 0;
        record.vid = vid;
        int id = 0;
        stored = stored && store.InsertInvoiceBaseInfo(record, &id) == 0 && transaction.Commit() == 0;
        if (!stored) {
            row.errorText = QStringLiteral("保存失败");
            return false;
        }
        record.id = id;
    }
    if (m_state->stop)
        return true;
    if (IsDataPushOn())
        PushStoredRecord(store, record);
    m_state->pageRecords.Add(record);
    OnView([record](CViewGetImageScanPro& view) { view.RefreshListRow(record); });
    return true;
}
