/*
 * Runs one attachment scan. Run opens the scanner session if none is open, selects the source and
 * settings, and makes today's folder. ScanPages then feeds pages into new library files, and
 * MergePages joins them into one PDF copied into that folder. The session flag lives in the
 * capture view when there is one, else in a file-level atomic.
 */
#include "entry/annex/AnnexScanJob.h"

#include "capture/ImageLibrary.h"
#include "capture/ScanRoad.h"
#include "core/Folders.h"
#include "core/ServerClock.h"
#include "core/image/RewriteTiffFile.h"
#include "platform/pdf/PdfWriter.h"
#include "platform/scanner/IScannerKit.h"
#include "shell/ICaptureSection.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kServerDate = 5; // "yyyy-MM-dd"

// The session flag while no capture view exists to hold it.
std::atomic<bool> g_bSessionWithoutView{false};

bool HasPage(const QString& path)
{
    const QFileInfo file(path);
    return file.isFile() && file.size() > 0;
}

} // namespace

AnnexScanJob::AnnexScanJob(QString scanner, QString extension, ICaptureSection* capture)
    : m_strScanner(std::move(scanner)), m_strExtension(std::move(extension)), m_pCapture(capture)
{
}

bool AnnexScanJob::SessionOpen() const
{
    return m_pCapture ? m_pCapture->IsScannerSessionOpen() : g_bSessionWithoutView.load();
}

void AnnexScanJob::SetSessionOpen(bool open)
{
    if (m_pCapture)
        m_pCapture->SetScannerSessionOpen(open);
    else
        g_bSessionWithoutView = open;
}

// Only the no-folder and no-file outcomes end the session; a kit error or a normal end leaves it
// open.
void AnnexScanJob::EndSession()
{
    SetSessionOpen(false);
    ScannerKit().End();
}

void AnnexScanJob::Run(const std::atomic<int>& goOn)
{
    IScannerKit& kit = ScannerKit();
    // The kit is started only when no session is open, so a session the capture view holds is
    // reused.
    if (!SessionOpen()) {
        kit.Start();
        SetSessionOpen(true);
    }
    kit.SelectSource(m_strScanner);
    ApplyScanSettings();
    const QString folder = EnsureImageLibraryDayFolder();
    if (folder.isEmpty()) {
        outcome = kNoFolder;
        EndSession();
        return;
    }
    if (ScanPages(folder, goOn))
        MergePages(folder);
}

bool AnnexScanJob::ScanPages(const QString& folder, const std::atomic<int>& goOn)
{
    IScannerKit& kit = ScannerKit();
    do {
        const QString path = CreateLibraryFile(folder, m_strExtension);
        // A failed file name counts as a failed scan, and the empty path then fails HasPage too.
        const int result = path.isEmpty() ? IScannerKit::kScanFailed : kit.ScanImage(path);
        if (!HasPage(path)) {
            QFile::remove(path);
            // A feeder that runs dry after a page ends the feed as usual.
            if (result == IScannerKit::kScanNoPage && !pages.isEmpty())
                break;
            outcome = kNoFile;
            EndSession();
            return false;
        }
        // The file is rewritten before the result is checked; on a kit error this page is not
        // added to pages.
        RewriteTiffFile(path);
        if (result != IScannerKit::kScanDone) {
            outcome = kKitError;
            return false;
        }
        pages.append(path);
    } while (goOn.load() != 0 && kit.IsHavePaper());
    return true;
}

void AnnexScanJob::MergePages(const QString& folder)
{
    PdfWriter writer;
    QStringList placed;
    for (const QString& page : pages) {
        // A page the writer rejects is counted, and its file is kept, because only placed pages
        // are deleted below.
        if (writer.AddImagePage(page))
            placed.append(page);
        else
            ++failedPages;
    }
    // Built in a scratch file of its own, then copied into the day's folder under a new name.
    const QString scratch = CreateLibraryFile(GetTempWorkDir(), QStringLiteral(".pdf"));
    // An empty scratch name, an invalid writer or a failed save each leave pdfPath empty.
    const bool saved = !scratch.isEmpty() && writer.IsValid() && writer.SaveToFile(scratch);
    pdfPath = saved ? CopyIntoLibrary(folder, scratch, QStringLiteral(".pdf")) : QString();
    QFile::remove(scratch);
    if (pdfPath.isEmpty()) {
        outcome = kPdfFailed;
        return;
    }
    createTime = FormatServerTime(kServerDate);
    // The page files go only once their PDF is safe in the library.
    for (const QString& page : placed)
        QFile::remove(page);
}
