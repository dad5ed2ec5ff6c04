#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

class CDlgProgress;
class PdfEngine;

// Steps the image and PDF exports share.

// Marks the dialog cancellable with the range 0..total and the first line text.
void StartExportProgress(CDlgProgress* progress, int total, const QString& title);
// Position done and the second line "已处理 %d 张,共有 %d 张".
void ShowExportProgress(CDlgProgress* progress, int done, int total);
// False once the user pressed cancel.
bool ExportStillRunning(const CDlgProgress* progress);

// True for the collection ways whose invoices have a picture of their own: scanner, image file,
// mobile and the cloud service.
bool HasCapturedPicture(int collectionType);

class ExportScratch;

// Copies source over target through a temporary file, so a failure keeps a good target.
bool CopyReplacing(const QString& source, const QString& target);
// A cloud file (descrambled) over target, through a download into scratch.
bool DownloadReplacing(const QString& cloudName, const QString& target, ExportScratch& scratch);
// An empty file at target (an existing one is replaced).
bool WriteEmptyFile(const QString& target);

// name cut so that it fits 255 bytes together with extension and whatever a run adds to it (a
// "(副N)" on a clash, an attachment's or voucher's suffix); a character is never cut in half.
QString FitExportName(const QString& name, const QString& extension);
// stem (a path) with suffix appended, its file name cut so that the result fits 255 bytes.
QString SuffixedName(const QString& stem, const QString& suffix);
// The real extension of a file name in lower case with its dot (".jpeg"), when it is 1 to 10
// letters or digits; else the empty text.
QString LowerExtension(const QString& path);
// The last three characters of a path in lower case, reduced to what a file name may hold.
QString LastThreeLower(const QString& path);
// path without its last four characters (a ".jpg" or ".pdf" extension).
QString StemOf(const QString& path);

// Runs work on the user-interface thread and returns when it is done (a blocking queued call from
// a worker, a direct call on that thread).
void CallOnUiThread(const std::function<void()>& work);
// An error message box captioned "Wendaro", shown on the user-interface thread.
void ShowExportError(const QString& text);

// Opens a written file for the user, on the UI thread.
void OpenAfterExport(const QString& path);

// One private folder per run for the export's working copies, under counter names; removed with
// everything in it when the run ends, so a run deletes only what it made.
class ExportScratch {
public:
    ExportScratch();
    bool IsValid() const { return m_dir.isValid(); }
    // A new path in the folder with the given suffix (".jpg", ".pdf").
    QString Next(const QString& suffix);

private:
    QTemporaryDir m_dir;
    int m_nCounter = 0;
};

// Page index (from 0) of a PDF as a JPEG file in scratch, rendered to PNG and converted; the
// empty text when it cannot be made. pageCount receives the document's page count (0 unreadable).
QString PdfPageAsJpeg(PdfEngine& engine, const QString& pdf, int index, ExportScratch& scratch,
                      int* pageCount = nullptr);
// The pages of a PDF as JPEG files in scratch, in order; none when it cannot be rendered.
QStringList RenderPdfPages(PdfEngine& engine, const QString& pdf, ExportScratch& scratch);
