#include "capture/WorkerWaitSign.h"

#include "capture/CViewGetImageScanPro.h"
#include "capture/CaptureViewLink.h"
#include "capture/SectionWaitSign.h"

WorkerWaitSign::WorkerWaitSign(const CaptureViewLink& link)
    : m_sign(std::make_shared<std::unique_ptr<SectionWaitSign>>())
{
    link.Post(
        [sign = m_sign](CViewGetImageScanPro& view) { *sign = std::make_unique<SectionWaitSign>(&view); });
}

// Posted after the sign's making, so it runs after it; always, even once the view is gone.
WorkerWaitSign::~WorkerWaitSign()
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [sign = m_sign] { sign->reset(); }, Qt::QueuedConnection);
}
