// The recognition worker: queued pages uploaded and recognised, Excel rows verified, all stored
// with their duplicate test.
#include "capture/CViewGetImageScanPro.h"

#include "capture/InvoicePush.h"
#include "capture/RecognitionRecords.h"
#include "capture/ScanRoad.h"
#include "capture/StoredAnswer.h"
#include "cloud/CurlTransfer.h"
#include "cloud/UserInfo.h"
#include "cloud/requests/CRecognitionRequests.h"
#include "cloud/requests/CVerificationRequests.h"
#include "core/CodeTables.h"
#include "core/ScopeExit.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/controls/CDlgProgress.h"
#include "shell/controls/CListCtrlCl.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/StoreTransaction.h"

#include <QFile>

namespace {

constexpr int kMaxStoreRetries = 3;
const QString kRepeatCheck = QStringLiteral("重复录入检测");

CViewGetImageScanPro::PageMerger g_pageMerger;
CViewGetImageScanPro::StoreStepHook g_storeStepHook;

void StoreStep(const char* step)
{
    if (g_storeStepHook)
        g_storeStepHook(step);
}

// The page number of a page set: the text after the first "/" of the field "page".
QString PageOf(const InvoiceRecord& record)
{
    for (const InvoiceFieldItem& field : record.fields)
        if (field.CloudName == u"page")
            return field.value.contains(u'/') ? field.value.section(u'/', 1) : field.value;
    return record.pageText;
}

// The listed row a further page was merged into shows the merged file: the merger removed the
// pages it was made of.
void ShowMergedFile(CViewGetImageScanPro& view, const InvoiceRecord& merged)
{
    const int rowId = merged.pageText.toInt(); // the stored row, as the duplicate check named it
    for (int i = 0; i < view.LockedGetRecordCount(); ++i) {
        InvoiceRecord listed;
        if (view.LockedGetRecord(i, listed) && listed.id == rowId) {
            listed.imgPath = merged.imgPath;
            listed.pdfHasText = merged.pdfHasText;
            listed.mergePage = merged.mergePage;
            view.LockedSetRecord(i, listed);
            return;
        }
    }
}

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

void CViewGetImageScanPro::SetPageMerger(PageMerger merger)
{
    g_pageMerger = std::move(merger);
}

void CViewGetImageScanPro::SetStoreStepHook(StoreStepHook hook)
{
    g_storeStepHook = std::move(hook);
}

// The running flag is taken here, before the thread starts, so the timer never sees a worker
// just started as none.
bool CViewGetImageScanPro::StartCheckWorker()
{
    long idle = 0;
    if (!m_state->checkRunning.compare_exchange_strong(idle, 1)) {
        Log(QStringLiteral("线程运行中\n"));
        return false;
    }
    if (!m_state->checkWorker.Start([this] { ThreadCheckFuncPro(); })) {
        m_state->checkRunning = 0; // the last worker's thread is still ending
        return false;
    }
    Log(QStringLiteral("OnTimer ThreadCheckFuncPro\n"));
    return true;
}

// Runs with the running flag taken by StartCheckWorker.
int CViewGetImageScanPro::ThreadCheckFuncPro()
{
    Log(QStringLiteral(" Enter ThreadCheckFuncPro\n"));
    ScopeExit clearRunning{[this, state = m_state] {
        state->checkRunning = 0;
        // A page queued after the last look at the queue found the timer armed: arm it again.
        if (!state->stop && m_doc->m_queRecognition.HasWork())
            ArmCheckTimer();
    }};
    // Closing the view aborts an upload under way; its entry stays queued.
    CurlTransfer::SetThreadAbortFlag(&m_state->stop);
    DatabaseManage_sqlite store;
    if (store.ConnDataBase() != 0)
        return -1;
    RecognitionQueue& queue = m_doc->m_queRecognition;
    std::map<QString, int> retries;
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
        if (!ProcessImageEntry(store, *front.path, front.origName.value_or(QString()), *front.kind, retries))
            break;
    }
    Log(QStringLiteral(" Leave ThreadCheckFuncPro\n"));
    return 0;
}

// False when the view is closing: the entry stays queued for the next worker.
bool CViewGetImageScanPro::ProcessImageEntry(DatabaseManage_sqlite& store, const QString& path,
                                             const QString& name, int kind, std::map<QString, int>& retries)
{
    // The reload queues stored rows by their input way; anything but a scan goes as an import.
    const int uploadKind = kind == RecognitionQueue::kScannedPage ? kind : RecognitionQueue::kImportedFile;
    QString message;
    QList<InvoiceRecord> answers;
    const int code =
        CRecognitionRequests::AddInvoiceImagePur_Pro(message, g_CurUser.uid, path, name, uploadKind, answers);
    if (m_state->stop)
        return false;
    RecognitionQueue& queue = m_doc->m_queRecognition;
    if (code != 0 || answers.isEmpty()) {
        StoreFailure(store, path, name);
        queue.PopImage();
        return true;
    }
    StoreStep("recognised");
    // Nothing of a refused page stayed: its placeholder waits, and the page goes up again.
    if (!StorePage(store, answers, path)) {
        if (++retries[path] <= kMaxStoreRetries)
            queue.AppendImage(path, name, uploadKind);
        else
            Log(QStringLiteral("识别结果保存失败，不再重试: ") + path);
    }
    queue.PopImage();
    return true;
}

void CViewGetImageScanPro::ReplacePageRecord(const InvoiceRecord& record, const QString& path, bool byStem)
{
    const auto stem = [](const QString& p) { return p.left(p.lastIndexOf(u'.')); };
    QString ofdImage = path;
    if (path.endsWith(QStringLiteral(".ofd")))
        ofdImage = stem(path) + QStringLiteral(".png");
    for (int i = 0; i < LockedGetRecordCount(); ++i) {
        InvoiceRecord listed;
        if (!LockedGetRecord(i, listed))
            break;
        const bool hit = byStem ? stem(listed.imgPath) == stem(path)
                                : listed.imgPath == path || listed.imgPath == ofdImage;
        if (hit) {
            LockedSetRecord(i, record);
            return;
        }
    }
}

void CViewGetImageScanPro::StoreFailure(DatabaseManage_sqlite& store, const QString& path,
                                        const QString& name)
{
    InvoiceRecord record = RecognitionFailureRecord(path, name);
    int id = 0;
    {
        StoreTransaction transaction(store);
        int vid = 0;
        store.InsertInvoiceInfo(QString::fromUtf8(kFailureDetailJson), vid);
        record.vid = vid;
        // An OFD page is listed by its rendered image.
        if (store.SaveRecognizedInvoice(id, record) != 0 && path.endsWith(QStringLiteral(".ofd"))) {
            record.imgPath = path.left(path.lastIndexOf(u'.')) + QStringLiteral(".png");
            store.SaveRecognizedInvoice(id, record);
        }
        if (transaction.Commit() != 0)
            return; // the placeholder still waits for the next start
    }
    record.id = id;
    ReplacePageRecord(record, path, false);
    OnUi([this, record] { RefreshPageAfterCheck(false, record); });
}

// The further invoices of one image get rows of their own; the first takes over the placeholder.
void CViewGetImageScanPro::SplitPlaceholder(DatabaseManage_sqlite& store, const InvoiceRecord& answer,
                                            const QString& path, int index)
{
    if (index == 0) {
        store.UpdateImagePathByImagePath(path, answer.imgPath, answer.origFileName);
        return;
    }
    InvoiceRecord placeholder = PlaceholderRecord(answer.imgPath, answer.origFileName, answer.collectionType);
    placeholder.createTime = answer.createTime;
    int newId = 0;
    store.InsertPendingInvoice(newId, placeholder);
}

// One transaction for the whole page: a kill leaves either its placeholder waiting (the page
// goes up again at the next start) or every invoice of it stored. Nothing in it waits on the
// network or on the user-interface thread.
bool CViewGetImageScanPro::StorePage(DatabaseManage_sqlite& store, const QList<InvoiceRecord>& answers,
                                     const QString& path)
{
    const int count = static_cast<int>(answers.size());
    QList<StoredAnswer> stored;
    {
        StoreTransaction transaction(store);
        if (transaction.BeginResult() != 0)
            return false;
        for (int i = 0; i < count; ++i) {
            StoredAnswer answer;
            answer.record = answers[i];
            answer.index = i;
            if (count > 1)
                SplitPlaceholder(store, answer.record, path, i);
            if (!StoreAnswer(store, answer))
                return false; // the transaction rolls every invoice of the page back
            stored.append(answer);
            StoreStep("invoice written");
        }
        if (transaction.Commit() != 0)
            return false;
    }
    StoreStep("page committed");
    for (const StoredAnswer& answer : stored)
        for (const QString& file : answer.consumed)
            QFile::remove(file);
    for (StoredAnswer& answer : stored)
        PushStoredAnswer(store, answer);
    for (const StoredAnswer& answer : stored)
        ListStoredAnswer(answer, path, count);
    StoreStep("page listed");
    return true;
}

// False when the store refused the record.
bool CViewGetImageScanPro::StoreAnswer(DatabaseManage_sqlite& store, StoredAnswer& answer)
{
    InvoiceRecord& record = answer.record;
    const DuplicateKeys keys = DuplicateKeysOf(record, SystemSettingSnapshot()->vecInvoiceType);
    QStringList pages;
    bool mergeMarker = false;
    QString hit;
    const bool mayMerge = g_pageMerger && (record.invoiceType == 9 || record.invoiceType == 83);
    const int repeats =
        store.CheckRepeatEntry(record, keys.ticket, keys.code, keys.number, false, nullptr, hit,
                               mayMerge ? &pages : nullptr, mayMerge ? &mergeMarker : nullptr);
    if (!pages.isEmpty()) {
        pages.append(PageOf(record));
        const QString merged = g_pageMerger(record, m_doc->m_pdfEngine, pages, answer.consumed);
        if (merged.isEmpty())
            return false;
        record.imgPath = merged;
        record.pageMerged = true;
    }
    if (repeats >= 1) {
        MarkCheckFailed(record, kRepeatCheck, hit);
        record.examineState = kExamineDuplicate;
    }
    // A merge has set the full-PDF flag itself.
    if (!record.pageMerged && record.imgPath.contains(QStringLiteral(".pdf")))
        record.pdfHasText = m_doc->m_pdfEngine.PdfHasText(record.imgPath) == 1;
    answer.foldedIntoRow = record.pageMerged && mergeMarker && repeats < 1;
    if (!answer.foldedIntoRow) {
        int vid = 0;
        if (store.InsertInvoiceInfo(record.invoiceInfo, vid) != 0)
            return false;
        record.vid = vid;
        // Pushed once the page is committed.
        record.uploadState = NotPushedState();
    }
    int id = 0;
    if (store.SaveRecognizedInvoice(id, record) != 0)
        return false;
    record.id = id;
    return true;
}

void CViewGetImageScanPro::ListStoredAnswer(const StoredAnswer& stored, const QString& path, int count)
{
    const InvoiceRecord& record = stored.record;
    if (count > 1 && stored.index == 0) {
        for (int i = 0; i < LockedGetRecordCount(); ++i) {
            InvoiceRecord listed;
            if (LockedGetRecord(i, listed) && listed.imgPath == path) {
                listed.imgPath = record.imgPath;
                listed.origFileName = record.origFileName;
                LockedSetRecord(i, listed);
            }
        }
    } else if (stored.index > 0) {
        InvoiceRecord placeholder =
            PlaceholderRecord(record.imgPath, record.origFileName, record.collectionType);
        placeholder.createTime = record.createTime;
        OnUi([this, placeholder] { RefreshListRow(placeholder); });
        LockedAddRecord(placeholder);
    }
    // A further page folds into the listed row of its invoice; its own row goes with the refresh.
    if (stored.foldedIntoRow)
        ShowMergedFile(*this, record);
    else
        ReplacePageRecord(record, record.imgPath, record.pageMerged);
    if (record.pageNumber != 0) {
        // The merge replaced a failed page's row: that row leaves the list, the merged one stays.
        InvoiceRecord shown = record;
        shown.pageText = QString::number(record.pageNumber);
        OnUi([this, shown] { RefreshPageAfterCheck(false, shown); });
        return;
    }
    OnUi([this, record] { RefreshPageAfterCheck(record.pageMerged, record); });
}

// After the commit: a kill before the push leaves the row "not pushed", as the upload button
// can send it again.
void CViewGetImageScanPro::PushStoredAnswer(DatabaseManage_sqlite& store, StoredAnswer& stored)
{
    InvoiceRecord& record = stored.record;
    if (stored.foldedIntoRow || !IsDataPushOn())
        return;
    PushInvoiceRecord(record, record.invoiceInfo, &m_doc->m_pdfEngine);
    StoreStep("pushed");
    store.UpdateUploadState(record.uploadState, record.id);
}

void CViewGetImageScanPro::ProcessExcelEntry(DatabaseManage_sqlite& store)
{
    RecognitionQueue& queue = m_doc->m_queRecognition;
    const int total = static_cast<int>(queue.RowCount());
    if (total == 0)
        return;
    QList<InvoiceElementInfo> failed;
    int successes = 0;
    int done = 0;
    {
        CDlgProgress& progress = ShowWorkerProgress(total, QStringLiteral("Excel导入:"), false);
        ScopeExit closeProgress{[&progress] { progress.m_nPos = progress.m_nUpper.load(); }};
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
            progress.m_strText2 = QStringLiteral("正在查验第 %1 条,共 %2 条").arg(done).arg(total);
            progress.m_nPos = done;
        }
    }
    if (done == 0)
        return; // closing before the first row: the rows stay queued
    OnUi([this, failed, successes] {
        if (!failed.isEmpty()) {
            m_doc->m_vecFailedRows = failed;
            OfferFailedRowsWorkbook(successes, failed);
            // Offered once: the report on the next idle tick must not ask again.
            m_doc->m_vecFailedRows.clear();
        }
    });
    OnUi([this] { RequestReload(); });
}

// True when the row was verified, is no duplicate and was stored; else row.errorText says why.
bool CViewGetImageScanPro::VerifyExcelRow(DatabaseManage_sqlite& store, InvoiceElementInfo& row)
{
    InvoiceRecord record;
    QString message;
    const int code = CVerificationRequests::AddInvoiceElementPur_Pro(RecognitionQueue::kExcelRows, record, 0,
                                                                     g_CurUser.uid, message, 0, 0, row);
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
    if (IsDataPushOn()) {
        PushInvoiceRecord(record, record.invoiceInfo, &m_doc->m_pdfEngine);
        store.UpdateUploadState(record.uploadState, record.id);
    }
    LockedAddRecord(record);
    OnUi([this, record] { RefreshListRow(record); });
    return true;
}
