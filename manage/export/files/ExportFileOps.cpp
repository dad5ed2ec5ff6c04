/*
 * Gathers the steps the image and PDF exports share: progress-dialog setup and cancel polling,
 * writes that replace a target through FileReplacement, name fitting, calls on the UI thread, and
 * the per-run scratch folder with PDF-to-JPEG rendering built on it. ExportScratch hands out
 * counter-numbered paths that DownloadReplacing, PdfPageAsJpeg and RenderPdfPages write into.
 * RenderPdfPages learns the page count from its first PdfPageAsJpeg call.
 */
#include "manage/export/files/ExportFileOps.h"

#include "capture/ImageLibrary.h"
#include "cloud/requests/DownloadRequests.h"
#include "core/FileReplacement.h"
#include "core/Folders.h"
#include "core/TextUtils.h"
#include "core/image/ImageFiles.h"
#include "core/widgets/MessageBox.h"
#include "platform/pdf/PdfEngine.h"
#include "shell/FileOpener.h"
#include "shell/controls/CDlgProgress.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

namespace {

// What the runs add to a namer's name before its extension: a "(副N)" for a name clash, then the
// longest attachment suffix ("_附件N_<extension of up to 10 characters>不能转PDF文件").
const QString kSuffixRoom = QStringLiteral("(副9999)_附件9999_0123456789不能转PDF文件");

} // namespace

void StartExportProgress(CDlgProgress* progress, int total, const QString& title)
{
    if (!progress)
        return;
    // The cancel flag is set before UpdateCancelButton, and the bounds before ApplyRange, since
    // each call shows what was set.
    progress->m_bCanCancel = true;
    progress->UpdateCancelButton();
    progress->m_nLower = 0;
    progress->m_nUpper = total;
    progress->ApplyRange();
    progress->SetText(title);
}

void ShowExportProgress(CDlgProgress* progress, int done, int total)
{
    if (!progress)
        return;
    progress->m_nPos = done;
    progress->m_strText2 = QStringLiteral("已处理 %1 张,共有 %2 张").arg(done).arg(total);
}

bool ExportStillRunning(const CDlgProgress* progress)
{
    // Without a dialog there is nothing to cancel, so a run always goes on.
    return !progress || progress->m_bRunning;
}

bool HasCapturedPicture(int collectionType)
{
    return collectionType == 1 || collectionType == 5 || collectionType == 6 || collectionType == 7;
}

bool CopyReplacing(const QString& source, const QString& target)
{
    return FileReplacement::Copy(source, target);
}

bool DownloadReplacing(const QString& cloudName, const QString& target, ExportScratch& scratch)
{
    // The download lands in scratch first, so a failed download never touches target; the scratch
    // copy is removed either way.
    const QString copy = scratch.Next(QStringLiteral(".part"));
    const bool written =
        CDownloadRequests::DownloadImg(copy, cloudName, true) == 0 && CopyReplacing(copy, target);
    QFile::remove(copy);
    return written;
}

bool WriteEmptyFile(const QString& target)
{
    return FileReplacement::Write(target, QByteArray());
}

QString FitExportName(const QString& name, const QString& extension)
{
    // Room is kept for the longest suffix a run may add, so later additions cannot push the name
    // past the limit.
    return FitFileName(name, kSuffixRoom + extension);
}

QString SuffixedName(const QString& stem, const QString& suffix)
{
    // With no slash, lastIndexOf gives -1, left(0) is empty and the whole stem is treated as the
    // file name.
    const qsizetype slash = stem.lastIndexOf(u'/');
    // E.g. stem "D:/out/A" with suffix "_附件1.pdf" keeps "D:/out/" and fits only "A" so that it has
    // room for the suffix.
    return stem.left(slash + 1) + FitFileName(stem.mid(slash + 1), suffix) + suffix;
}

QString LowerExtension(const QString& path)
{
    // Only the file-name part is searched, so a dot in a folder name such as "C:/a.b/file" gives
    // no extension.
    const QString name = path.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    const QString extension = name.mid(dot + 1).toLower();
    static const QRegularExpression valid(QStringLiteral("^[a-z0-9]{1,10}$"));
    // E.g. "scan.JPEG" gives ".jpeg", while "x.tar-gz" fails the pattern and gives the empty text.
    return valid.match(extension).hasMatch() ? u'.' + extension : QString();
}

QString LastThreeLower(const QString& path)
{
    // A path shorter than three characters is taken whole.
    QString text = path.right(3).toLower();
    SanitizeFileName(text);
    return text;
}

QString StemOf(const QString& path)
{
    return path.left(path.size() - 4);
}

void CallOnUiThread(const std::function<void()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking queued call to the thread one is already on would never return, so that case and
    // a missing application run the work directly.
    if (!app || QThread::currentThread() == app->thread())
        work();
    else
        QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
}

void ShowExportError(const QString& text)
{
    // Capturing text by reference is fine because CallOnUiThread returns only after the box has
    // been closed.
    CallOnUiThread([&text] { ShowMessageBox(nullptr, text, QMessageBox::Ok, QMessageBox::Critical); });
}

void OpenAfterExport(const QString& path)
{
    // Queued without blocking, so the export does not wait for the file to open; path is captured
    // by value because the caller's string may be gone by then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [path] { OpenExportedFile(path); }, Qt::QueuedConnection);
}

// QTemporaryDir replaces the XXXXXX with a unique part and, by default, deletes the folder with
// its contents when destroyed.
ExportScratch::ExportScratch() : m_dir(GetTempWorkDir() + QStringLiteral("export-XXXXXX")) {}

QString ExportScratch::Next(const QString& suffix)
{
    // The counter is raised first, so the first path is "<dir>/1" plus suffix and no two calls in
    // a run share a name.
    return m_dir.path() + QStringLiteral("/%1").arg(++m_nCounter) + suffix;
}

QString PdfPageAsJpeg(PdfEngine& engine, const QString& pdf, int index, ExportScratch& scratch,
                      int* pageCount)
{
    const QString png = scratch.Next(QStringLiteral(".png"));
    // The JPEG shares the PNG's number, e.g. "<dir>/3.png" and "<dir>/3.jpg", so no other Next
    // path can collide with it.
    const QString jpg = png.chopped(4) + QStringLiteral(".jpg");
    int count = 0;
    // Only a return of 1 with index inside the document counts as rendered; an index past the end
    // is treated as a failure.
    const bool rendered = ConvertPdfToPng(engine, pdf, png, index, &count) == 1 && index < count;
    if (pageCount)
        *pageCount = count;
    if (!rendered) {
        QFile::remove(png);
        return {};
    }
    return ConvertImageFile(jpg, png) ? jpg : QString(); // the PNG is gone either way
}

QStringList RenderPdfPages(PdfEngine& engine, const QString& pdf, ExportScratch& scratch)
{
    QStringList pages;
    // count starts at 1 so the first call runs and sets the real count: a 3-page PDF renders pages
    // 0, 1 and 2, while an unreadable one sets 0 and returns no page.
    int count = 1;
    for (int k = 0; k < count; ++k) {
        const QString page = PdfPageAsJpeg(engine, pdf, k, scratch, &count);
        // Stops at the first page that fails, keeping the pages rendered before it.
        if (page.isEmpty())
            return pages;
        pages.append(page);
    }
    return pages;
}
