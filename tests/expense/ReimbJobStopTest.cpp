#include "cloud/StandinTest.h"
#include "expense/mine/ReimbInputJob.h"
#include "platform/scanner/IScannerKit.h"
#include "shell/controls/OffUiCall.h"
#include "standin/StandinFaults.h"
#include "standin/StandinRecorder.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <thread>

namespace {

constexpr const char* kUpload = "/invoicereim/inputInvoiceReimb";
// Three pages give a batch two further files after the held one, and each test expects exactly one
// upload.
constexpr int kPages = 3;

bool WritePage(const QString& path)
{
    QImage page(60, 40, QImage::Format_RGB32);
    page.fill(Qt::white);
    return page.save(path);
}

// A feeder holding kPages pages.
class FeederScanner : public IScannerKit {
public:
    std::atomic<int> scanned{0};

    bool Start() override { return true; }
    bool SelectSource(const QString&) override { return true; }
    void SetParameters(const ScanParameters&) override {}
    int ScanImage(const QString& path) override
    {
        ++scanned;
        return WritePage(path) ? kScanDone : kScanFailed;
    }
    // Reports paper until kPages ScanImage calls have been made, so only the shut-down can end the
    // scan after its first page.
    bool IsHavePaper() override { return scanned < kPages; }
    void End() override {}
    QString SerialNumber() override { return {}; }
};

class ReimbJobStopTest : public StandinTest {
protected:
    void TearDown() override
    {
        offui::ResetShutdownForTest();
        SetScannerKit(nullptr);
        StandinTest::TearDown();
    }
    // Runs job on a thread of its own; the shut-down begins while its first upload is held.
    void ShutDownDuringTheFirstUpload(const std::function<void()>& job)
    {
        StandinFaults& faults = Standin().Faults();
        faults.Hold(kUpload);
        std::thread worker(job);
        // Waits until the job's first upload is actually held, so BeginShutdown lands while that
        // upload is in flight rather than before the job starts.
        const bool held = faults.AwaitHeld(kUpload);
        offui::BeginShutdown();
        // The upload is let go only after the shut-down began, so the job meets the shut-down when
        // it would move to its next file.
        faults.Release(kUpload, 0);
        worker.join();
        // Checked after join, so the worker thread is always joined before the test can report a
        // failure.
        EXPECT_TRUE(held);
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ReimbJobStopTest, AnUploadBatchStopsBeforeItsNextFileOnceTheShutDownBegan)
{
    ReimbInputJob job;
    job.kind = 5;
    job.uid = 2;
    job.bid = 418;
    for (int i = 0; i < kPages; ++i) {
        job.paths << QDir(dir.path()).filePath(QStringLiteral("page%1.jpg").arg(i));
        job.names << QStringLiteral("page%1.jpg").arg(i);
        ASSERT_TRUE(WritePage(job.paths.last()));
    }
    ShutDownDuringTheFirstUpload([&job] { RunReimbInputJob(job); });
    // One recorded upload means page1.jpg and page2.jpg were never sent.
    EXPECT_EQ(Recorder().Count(kUpload), 1u);
}

TEST_F(ReimbJobStopTest, AScanStopsBeforeItsNextPageOnceTheShutDownBegan)
{
    FeederScanner kit;
    SetScannerKit(&kit);
    ReimbScanJob job;
    job.scannerName = QStringLiteral("feeder");
    job.openSession = false;
    job.uid = 2;
    job.bid = 418;
    job.folder = dir.path();
    job.extension = QStringLiteral(".jpg");
    ShutDownDuringTheFirstUpload([&job] { RunReimbScanJob(job, {}); });
    // One scanned page means the job asked for no second page, even though IsHavePaper would still
    // have said yes.
    EXPECT_EQ(kit.scanned, 1);
    EXPECT_EQ(Recorder().Count(kUpload), 1u);
}
