#include "capture/PushAnswerWrite.h"

#include "capture/BusyStoreWrite.h"
#include "capture/CViewGetImageScanPro.h"
#include "capture/CaptureViewLink.h"
#include "capture/KeptPushAnswers.h"
#include "core/Folders.h"
#include "shell/StoreFailureMessage.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/StoreWriteLock.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> g_reported{false};

// The row's kept answer into its row, only while it is still kept: under the store write lock, so
// that a review storing the row anew (holding that lock) cannot come between the look and the write.
int WriteIfStillKept(DatabaseManage_sqlite& store, int id, const QString& state, bool& superseded)
{
    const std::lock_guard<std::recursive_mutex> lock(g_StoreWriteLock);
    superseded = !KeptPushAnswers::Holds(id, state);
    return superseded ? 0 : store.UpdateUploadState(state, id);
}

// One write of what the row keeps now: 0 also when it keeps nothing (any more). state is the answer
// still kept for the row after the write (none once written or given way to a newer one), written
// whether this write put it into the row.
int WriteKeptNow(DatabaseManage_sqlite& store, int id, std::optional<QString>& state, bool& written)
{
    written = false;
    state = KeptPushAnswers::Take(id);
    if (!state)
        return 0;
    bool superseded = false;
    const int rc = WriteIfStillKept(store, id, *state, superseded);
    written = rc == 0 && !superseded;
    KeptPushAnswers::Settle(id, *state, written);
    if (superseded)
        state.reset();
    return rc;
}

// One short try at the row's kept answer: the answer, or none when nothing is kept for the row. A
// connection that did not open tried no write: the answer kept stands, unwritten, as one the store
// refused; only "nothing kept" lets a push go.
std::optional<QString> TryKept(DatabaseManage_sqlite& store, int id, bool& written)
{
    std::optional<QString> state;
    bool tried = false;
    written = false;
    BusyStoreWrite::Once(store, [&] {
        tried = true;
        return WriteKeptNow(store, id, state, written);
    });
    return tried ? state : KeptPushAnswers::Peek(id);
}

void LogUnwritten(int rc, int id, const QString& state)
{
    WriteLog(GetLogFilePath(),
             QStringLiteral("推送结果未能写入数据库(%1): ID=%2, 上传状态=%3").arg(rc).arg(id).arg(state));
}

} // namespace

bool PushAnswerWrite::Write(DatabaseManage_sqlite& store, int id, const QString& state)
{
    KeptPushAnswers::Forget(id);
    const int rc =
        BusyStoreWrite::Run(store, [&store, id, &state] { return store.UpdateUploadState(state, id); });
    if (rc == 0) {
        WriteKeptOnce(store); // the store takes answers again: those kept earlier follow
        return true;
    }
    KeptPushAnswers::Keep(id, state);
    LogUnwritten(rc, id, state);
    return false;
}

bool PushAnswerWrite::Write(DatabaseManage_sqlite& store, int id, const QString& state,
                            const CaptureViewLink& link)
{
    if (Write(store, id, state))
        return true;
    link.ArmCheckTimer(CViewGetImageScanPro::kCheckTimerMs); // before the box: its ticks run under it
    ReportUnwrittenLater(link);
    return false;
}

void PushAnswerWrite::ReportUnwritten(QWidget* parent)
{
    if (!g_reported.exchange(true))
        ShowStoreFailure(parent);
}

void PushAnswerWrite::ReportUnwrittenLater(const CaptureViewLink& link, bool dropped)
{
    link.Post([dropped](CViewGetImageScanPro& view) { view.ReportUnwrittenAnswer(dropped); });
}

void PushAnswerWrite::ReportRunStopped(QWidget* parent, const QString& details)
{
    g_reported = true;
    if (details.isEmpty())
        ShowStoreFailure(parent);
    else
        ShowStoreFailure(parent, details);
}

std::optional<QString> PushAnswerWrite::WriteKeptBeforePush(int id, bool& written)
{
    if (!KeptPushAnswers::Has(id))
        return std::nullopt; // the common case opens no connection
    DatabaseManage_sqlite own;
    return TryKept(own, id, written);
}

std::map<int, QString> PushAnswerWrite::WriteKeptOnce(DatabaseManage_sqlite& store)
{
    std::map<int, QString> landed;
    for (const auto& [id, kept] : KeptPushAnswers::All()) {
        bool written = false; // one left unwritten waits for the next chance
        const std::optional<QString> state = TryKept(store, id, written);
        if (written && state)
            landed[id] = *state;
    }
    return landed;
}

bool PushAnswerWrite::HasKept()
{
    return !KeptPushAnswers::All().empty();
}

void PushAnswerWrite::WriteKept()
{
    DatabaseManage_sqlite own;
    // Each try writes what the row keeps then: an answer that landed or was kept meanwhile is never
    // overwritten by an older one. One the store still refuses ends the round, so that the close's
    // wait is not spent again on each.
    for (const auto& [id, copy] : KeptPushAnswers::All()) {
        std::optional<QString> state;
        bool written = false;
        const int rc = BusyStoreWrite::Run(own, [&] { return WriteKeptNow(own, id, state, written); });
        if (rc != 0) {
            LogUnwritten(rc, id, state.value_or(copy));
            return;
        }
    }
}

void PushAnswerWrite::SetBoundForTest(int ms)
{
    BusyStoreWrite::SetBoundForTest(ms);
}

void PushAnswerWrite::SetBusyHookForTest(std::function<void()> hook)
{
    BusyStoreWrite::SetBusyHookForTest(std::move(hook));
}

void PushAnswerWrite::ResetForTest()
{
    BusyStoreWrite::ResetForTest();
    KeptPushAnswers::Clear();
    g_reported = false;
}
