#include "capture/PushAnswerWrite.h"

#include "capture/BusyStoreWrite.h"
#include "capture/CViewGetImageScanPro.h"
#include "capture/CaptureViewLink.h"
#include "core/Folders.h"
#include "shell/StoreFailureMessage.h"
#include "store/DatabaseManage_sqlite.h"

#include <atomic>

namespace {

std::atomic<bool> g_reported{false};

} // namespace

bool PushAnswerWrite::Write(DatabaseManage_sqlite& store, int id, const QString& state)
{
    const int rc =
        BusyStoreWrite::Run(store, [&store, id, &state] { return store.UpdateUploadState(state, id); });
    if (rc == 0)
        return true;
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
    g_reported = false;
}
