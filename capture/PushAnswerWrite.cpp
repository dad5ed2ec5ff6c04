#include "capture/PushAnswerWrite.h"

#include "capture/BusyStoreWrite.h"
#include "capture/CViewGetImageScanPro.h"
#include "capture/CaptureViewLink.h"
#include "capture/KeptPushAnswers.h"
#include "core/Folders.h"
#include "shell/StoreFailureMessage.h"
#include "store/DatabaseManage_sqlite.h"

#include <atomic>

namespace {

std::atomic<bool> g_reported{false};

// One try at the row's kept answer: the answer, or none when nothing is kept for the row.
std::optional<QString> TryKept(DatabaseManage_sqlite& store, int id, bool& written)
{
    const std::optional<QString> state = KeptPushAnswers::Take(id);
    if (!state)
        return state;
    written = BusyStoreWrite::Once(store,
                                   [&store, id, &state] { return store.UpdateUploadState(*state, id); }) == 0;
    KeptPushAnswers::Settle(id, *state, written);
    return state;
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
    WriteLog(GetLogFilePath(),
             QStringLiteral("推送结果未能写入数据库(%1): ID=%2, 上传状态=%3").arg(rc).arg(id).arg(state));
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

void PushAnswerWrite::ReportUnwrittenLater(const CaptureViewLink& link)
{
    link.Post([](CViewGetImageScanPro& view) { view.ReportUnwrittenAnswer(); });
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
    // A written answer takes the others with it; one the store still refuses ends the round, so
    // that the close's wait is not spent again on each.
    for (const auto& [id, state] : KeptPushAnswers::All())
        if (KeptPushAnswers::Has(id) && !Write(own, id, state))
            return;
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
