#include "expense/mine/ListWorkers.h"

#include "platform/pdf/PdfEngine.h"
#include "shell/controls/OffUiCall.h"
#include "shell/print/CloudPicture.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <memory>

namespace {

// Scans and upload batches mostly wait for the scanner or the service: the pool is not sized by
// the processors, so a long scan holds back no upload batch on a small machine.
constexpr int kMaxLongJobs = 16;

struct LongJobPool : QThreadPool {
    LongJobPool() { setMaxThreadCount(kMaxLongJobs); }
};

QThreadPool& Pool()
{
    static LongJobPool pool;
    return pool;
}

} // namespace

void RunForView(QObject* view, std::function<void()> work, std::function<void()> done)
{
    QPointer<QObject> guard(view);
    Pool().start([guard, work = std::move(work), done = std::move(done)] {
        work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done] {
                if (guard && done)
                    done();
            },
            Qt::QueuedConnection);
    });
}

void WaitForListWorkers()
{
    Pool().waitForDone();
}

void FetchPreviewPicture(QObject* owner, const QString& cloudName,
                         std::function<void(const QString&)> deliver)
{
    // Held until delivered: a delivery dropped with its owner deletes the file with the last copy.
    auto fetched = std::make_shared<ScratchFileGuard>();
    RunOffUi(
        owner,
        [cloudName, fetched] {
            PdfEngine engine;
            fetched->Reset(cloudName.isEmpty() ? QString() : FetchCloudPicture(engine, cloudName));
        },
        [fetched, deliver = std::move(deliver)] { deliver(fetched->Release()); });
}
