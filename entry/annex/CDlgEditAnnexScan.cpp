// The attachment editor's scan: the feeder's pages into one PDF attachment.
#include "entry/annex/AnnexScanJob.h"
#include "entry/annex/CDlgEditAnnex.h"

#include "capture/ScanRoad.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/ConnectedScanner.h"
#include "shell/ICaptureSection.h"
#include "shell/account/SessionCheck.h"
#include "shell/controls/CDlgWaitingImg.h"
#include "store/DatabaseManage_sqlite.h"

#include <QPointer>
#include <thread>

namespace {

constexpr int kScannerInput = 1; // InputTypeCode 扫描仪录入

ICaptureSection* CaptureOf(CQuorvaneDoc& doc)
{
    return dynamic_cast<ICaptureSection*>(doc.m_pCaptureView.data());
}

} // namespace

// A scan runs nested modal loops (the wait dialog and any message box), so the dialog can be
// destroyed before Scan returns. The QPointer is checked so the busy flag is reset only on a live
// object; m_vecScanPages is cleared first so ScanPages never reports an older run.
void CDlgEditAnnex::OnBnClickedScan()
{
    // A second click while a scan runs is refused before anything is touched.
    if (m_bScanning)
        return;
    const QPointer<CDlgEditAnnex> alive(this);
    m_vecScanPages.clear();
    m_bScanning = 1;
    Scan();
    if (alive)
        m_bScanning = 0;
}

void CDlgEditAnnex::Scan()
{
    if (!ScanMayStart())
        return;
    AnnexScanJob job(m_strScanner, ScanFileExtension(SystemSettingSnapshot()->scanSetting.ImageFormat),
                     CaptureOf(m_doc));
    CDlgWaitingImg waiting(this);
    waiting.m_bGoOn = 1;
    waiting.m_bBusy = 1;
    // The job runs on a worker thread with m_bGoOn as its go-on flag, and m_bBusy is cleared once
    // it ends. The join after DoModal keeps job and waiting, both captured by reference, alive
    // until the thread has finished.
    std::thread worker([&] {
        job.Run(waiting.m_bGoOn);
        waiting.m_bBusy = 0;
    });
    waiting.DoModal();
    worker.join();
    FinishScan(job);
}

bool CDlgEditAnnex::ScanMayStart()
{
    if (!ProbeSessionOrRestart(this))
        return false;
    if (ICaptureSection* capture = CaptureOf(m_doc); capture && capture->IsScanning())
        return false;
    // No value ends the scan quietly; an empty name means the scanner kit's session ended.
    const std::optional<QString> found = WaitForConnectedScanner(this);
    if (!found)
        return false;
    m_strScanner = *found;
    if (m_strScanner.isEmpty()) {
        // The kit's session ended, and with it the flag that says it is open.
        if (ICaptureSection* capture = CaptureOf(m_doc))
            capture->SetScannerSessionOpen(false);
        ShowScannerOffline(this);
        return false;
    }
    return true;
}

void CDlgEditAnnex::FinishScan(const AnnexScanJob& job)
{
    // The pages are copied before the outcome is checked, so ScanPages also holds what a failed
    // run produced.
    m_vecScanPages = job.pages;
    switch (job.outcome) {
    case AnnexScanJob::kNoFolder:
        return ShowErrorBox(this, QStringLiteral("图片库目录创建失败，请重新在设置中设置图片库目录！"));
    case AnnexScanJob::kNoFile:
        return ShowErrorBox(this, QStringLiteral("扫描驱动未在指定位置生成图片！"));
    case AnnexScanJob::kKitError:
        return;
    case AnnexScanJob::kPdfFailed:
        return ShowErrorBox(this, QStringLiteral("PDF合成失败！"));
    case AnnexScanJob::kDone:
        break;
    }
    // Each page that failed to go into the PDF gets its own error box, but the PDF is still
    // stored.
    for (int i = 0; i < job.failedPages; ++i)
        ShowErrorBox(this, QStringLiteral("PDF合成失败！"));
    // The new row comes into the list by reloading the candidates from the store.
    m_store.InsertAnnexRecords(NewAnnexRow(job.pdfPath, QString(), kScannerInput, job.createTime));
    m_doc.m_ctxCapture.m_nInputWay = kScannerInput;
    ReloadCandidates();
}
