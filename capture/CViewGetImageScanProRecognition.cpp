// The view's side of recognition: starting the worker and the seams of storing a page.
#include "capture/CViewGetImageScanPro.h"

#include "capture/RecognisedPage.h"
#include "capture/RecognitionWorker.h"

void CViewGetImageScanPro::SetPageMerger(PageMerger merger)
{
    RecognisedPage::SetMerger(std::move(merger));
}

void CViewGetImageScanPro::SetStoreStepHook(StoreStepHook hook)
{
    RecognisedPage::SetStepHook(std::move(hook));
}

// The running flag is taken here, before the thread starts, so the timer never sees a worker
// just started as none. The worker holds what it needs itself: the view may go before it ends.
bool CViewGetImageScanPro::StartCheckWorker()
{
    long idle = 0;
    if (!m_state->checkRunning.compare_exchange_strong(idle, 1)) {
        Log(QStringLiteral("线程运行中\n"));
        return false;
    }
    RecognitionWorker worker{CaptureViewLink(this), m_localClock};
    if (!m_state->checkWorker.Start([worker]() mutable { worker.Run(); })) {
        m_state->checkRunning = 0; // the last worker's thread is still ending
        return false;
    }
    Log(QStringLiteral("OnTimer ThreadCheckFuncPro\n"));
    return true;
}

void CViewGetImageScanPro::StopWorkers()
{
    if (!m_state->stop.exchange(true) && m_state->keptAnswer.Holds())
        StartCheckWorker();
}

int CViewGetImageScanPro::ThreadCheckFuncPro()
{
    return RecognitionWorker(CaptureViewLink(this), m_localClock).Run();
}
