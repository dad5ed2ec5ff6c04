#include "capture/PushAnswerWrite.h"

#include "capture/CViewGetImageScanPro.h"
#include "capture/CaptureViewLink.h"
#include "capture/KeptPushAnswers.h"
#include "cloud/CurlTransfer.h"
#include "core/Folders.h"
#include "shell/StoreFailureMessage.h"
#include "store/DatabaseManage_sqlite.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <sqlite3.h>

namespace {

constexpr int kBoundMs = 30000;
// One try waits at most this long for the store: the bound and the close are looked at between
// tries, and the program's other writers get their turn.
constexpr qint64 kTryMs = 250;

std::atomic<int> g_boundMs{kBoundMs};
std::atomic<bool> g_reported{false};
std::mutex g_hookLock;
std::function<void()> g_busyHook;

bool Busy(int rc)
{
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

void RunBusyHook()
{
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(g_hookLock);
        hook = g_busyHook;
    }
    if (hook)
        hook();
}

// One try that waits up to waitMs for another connection's write to end.
int TryWrite(DatabaseManage_sqlite& store, int id, const QString& state, int waitMs)
{
    if (const int rc = store.ConnDataBase())
        return rc;
    sqlite3_busy_timeout(store.Handle(), waitMs);
    const int rc = store.UpdateUploadState(state, id);
    sqlite3_busy_timeout(store.Handle(), DatabaseManage_sqlite::kBusyTimeoutMs);
    return rc;
}

// One try at the row's kept answer: the answer, or none when nothing is kept for the row.
std::optional<QString> TryKept(DatabaseManage_sqlite& store, int id, bool& written)
{
    const std::optional<QString> state = KeptPushAnswers::Take(id);
    if (!state)
        return state;
    written = TryWrite(store, id, *state, static_cast<int>(kTryMs)) == 0;
    KeptPushAnswers::Settle(id, *state, written);
    return state;
}

} // namespace

bool PushAnswerWrite::Write(DatabaseManage_sqlite& store, int id, const QString& state)
{
    KeptPushAnswers::Forget(id);
    const QDeadlineTimer bound(g_boundMs.load());
    int rc = 0;
    for (;;) {
        rc = TryWrite(store, id, state,
                      static_cast<int>(std::clamp<qint64>(bound.remainingTime(), 1, kTryMs)));
        if (!Busy(rc))
            break;
        RunBusyHook();
        if (bound.hasExpired() || CurlTransfer::CloseWaitOver())
            break;
    }
    if (rc == 0) {
        // The store takes answers again: those kept earlier follow.
        for (const auto& [keptId, kept] : KeptPushAnswers::All()) {
            bool written = false; // one left unwritten waits for the next chance
            TryKept(store, keptId, written);
        }
        return true;
    }
    KeptPushAnswers::Keep(id, state);
    WriteLog(GetLogFilePath(),
             QStringLiteral("推送结果未能写入数据库(%1): ID=%2, 上传状态=%3").arg(rc).arg(id).arg(state));
    return false;
}

bool PushAnswerWrite::Write(DatabaseManage_sqlite& store, int id, const QString& state,
                            const CaptureViewLink& link)
{
    if (Write(store, id, state))
        return true;
    link.Call([](CViewGetImageScanPro& view) { ReportUnwritten(&view); });
    return false;
}

void PushAnswerWrite::ReportUnwritten(QWidget* parent)
{
    if (!g_reported.exchange(true))
        ShowStoreFailure(parent);
}

std::optional<QString> PushAnswerWrite::WriteKeptBeforePush(int id, bool& written)
{
    if (!KeptPushAnswers::Has(id))
        return std::nullopt; // the common case opens no connection
    DatabaseManage_sqlite own;
    return TryKept(own, id, written);
}

bool PushAnswerWrite::HasKept()
{
    return !KeptPushAnswers::All().empty();
}

void PushAnswerWrite::WriteKept()
{
    DatabaseManage_sqlite own;
    // A written answer takes the others with it; one the store still refuses ends the round, so
    // that the close's wait is not spent again on each.
    for (const auto& [id, state] : KeptPushAnswers::All())
        if (KeptPushAnswers::Has(id) && !Write(own, id, state))
            return;
}

void PushAnswerWrite::SetBoundForTest(int ms)
{
    g_boundMs = ms > 0 ? ms : kBoundMs;
}

void PushAnswerWrite::SetBusyHookForTest(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    g_busyHook = std::move(hook);
}

void PushAnswerWrite::ResetForTest()
{
    SetBoundForTest(0);
    SetBusyHookForTest({});
    KeptPushAnswers::Clear();
    g_reported = false;
}
