#pragma once

#include "capture/CaptureViewLink.h"
#include "capture/CaptureWorkerState.h"
#include "cloud/InvoiceElementInfo.h"
#include "core/records/InvoiceRecord.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class CQuorvaneDoc;
class CViewGetImageScanPro;
class DatabaseManage_sqlite;
class RecognisedPage;

// The recognition worker: takes the queued pages and Excel rows, has the service recognise or
// verify them, stores them with their duplicate check, pushes them and shows them in the view's
// list. It holds what it needs by value and reaches the view only through queued calls that
// check the view on its own thread, so a worker the closing view stopped waiting for ends after
// the step it is in (a store transaction commits) without touching the view.
class RecognitionWorker {
public:
    // localClock: the local time of the cross-year rule (the computer's when empty).
    explicit RecognitionWorker(CaptureViewLink link, std::function<QDateTime()> localClock = {});

    // Runs with the running flag taken; 0, or -1 when the store could not be opened.
    int Run();

private:
    // Busy: the store stayed busy past the wait. Refused: it refused the answer (disk full,
    // read-only, a constraint). Redo: the page goes to the service again (a merge failed, or the
    // store changed under the plan).
    enum class Outcome { Stored, Busy, Refused, Redo };
    static Outcome Unwritten(int rc);

    // False when no further page may be taken: a close cut the upload before its answer came, or
    // the store would not take the answer. Either way the entry stays queued.
    bool ProcessImageEntry(DatabaseManage_sqlite& store, const QString& path, const QString& name, int kind);
    // True unless an answer kept from an earlier try still could not be stored.
    bool StoreKeptAnswer(DatabaseManage_sqlite& store);
    // Stores a page's answer and takes its entry off the queue; false when the answer is kept.
    bool StoreAnswer(DatabaseManage_sqlite& store, KeptPageAnswer::Answer answer);
    // An answer the store did not take is kept; false when it was refused too often and dropped.
    bool KeepUnwritten(KeptPageAnswer::Answer answer, Outcome outcome);
    Outcome StoreFailure(DatabaseManage_sqlite& store, const QString& path, const QString& name);
    int WriteFailureRecord(DatabaseManage_sqlite& store, InvoiceRecord& record, const QString& path, int& id);
    Outcome StorePage(DatabaseManage_sqlite& store, const QList<InvoiceRecord>& answers, const QString& path);
    void PushStored(DatabaseManage_sqlite& store, RecognisedPage& page);
    // Pushes a stored record and writes its answer to its row; false when a close cut the push.
    // A cut push, or an answer the store would not take (it is kept and written later), leaves
    // the record's upload state as its row holds it.
    bool PushStoredRecord(DatabaseManage_sqlite& store, InvoiceRecord& record);
    void ListStored(const RecognisedPage& page, const QString& path);
    void ReplacePageRecord(const InvoiceRecord& record, const QString& path, bool byStem);
    void ShowMergedFile(const InvoiceRecord& merged);
    void ProcessExcelEntry(DatabaseManage_sqlite& store);
    bool VerifyExcelRow(DatabaseManage_sqlite& store, InvoiceElementInfo& row);
    QDateTime LocalNow() const { return m_localClock ? m_localClock() : QDateTime::currentDateTime(); }
    void Log(const QString& text) const { m_link.Log(text); }
    // Runs work(view) on the view's thread and waits for it; nothing once the view is closing.
    template <typename Work> void OnView(Work work) { m_link.Call(std::move(work)); }

    CaptureViewLink m_link;
    std::shared_ptr<CaptureWorkerState> m_state;
    CQuorvaneDoc* m_doc;
    std::function<QDateTime()> m_localClock;
    std::map<QString, int> m_redos; // uploads again per page
};
