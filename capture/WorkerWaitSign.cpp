#include "capture/WorkerWaitSign.h"

#include "capture/CViewGetImageScanPro.h"
#include "capture/CaptureViewLink.h"
#include "shell/controls/WaitingSign.h"

WorkerWaitSign::WorkerWaitSign(const CaptureViewLink& link)
    : m_sign(std::make_shared<std::unique_ptr<WaitingSign>>())
{
    link.Post([sign = m_sign](CViewGetImageScanPro& view) {
        *sign = std::make_unique<WaitingSign>(&view, WaitingSign::kAfterHalfASecond);
    });
}

// Posted after the sign's making, so it runs after it; always, even once the view is gone.
WorkerWaitSign::~WorkerWaitSign()
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [sign = m_sign] { sign->reset(); }, Qt::QueuedConnection);
}
