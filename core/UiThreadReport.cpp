/*
 * Holds one reporter behind a mutex; ReportTransferStart copies it under the lock and calls it
 * after releasing it, and only on the application object's thread, so a reporter may itself set a
 * new reporter.
 */
#include "core/UiThreadReport.h"

#include <QCoreApplication>
#include <QThread>
#include <mutex>

namespace {

std::mutex s_mutex;
UiThreadTransferReporter s_reporter;

} // namespace

void SetUiThreadTransferReporter(UiThreadTransferReporter reporter)
{
    std::lock_guard lock(s_mutex);
    s_reporter = std::move(reporter);
}

bool IsUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void ReportTransferStart(const std::string& url)
{
    if (!IsUiThread())
        return;
    UiThreadTransferReporter reporter;
    {
        std::lock_guard lock(s_mutex);
        reporter = s_reporter;
    }
    if (reporter)
        reporter(url);
}
