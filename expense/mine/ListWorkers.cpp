/*
 * Routes the panes' workers to the long-job runner, and fetches a preview picture off the UI
 * thread through RunOffUi, beside those jobs.
 */
#include "expense/mine/ListWorkers.h"

#include "platform/pdf/PdfEngine.h"
#include "shell/controls/LongJobs.h"
#include "shell/controls/OffUiCall.h"
#include "shell/print/CloudPicture.h"

#include <QCoreApplication>
#include <QPointer>
#include <memory>

void RunForView(QObject* view, std::function<void()> work, std::function<void()> done)
{
    RunLongJob(view, std::move(work), std::move(done));
}

void WaitForListWorkers()
{
    WaitForLongJobs();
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
            // An empty cloud name skips the fetch, and the guard holds an empty path.
            fetched->Reset(cloudName.isEmpty() ? QString() : FetchCloudPicture(engine, cloudName));
        },
        [fetched, deliver = std::move(deliver)] { deliver(fetched->Release()); });
}
