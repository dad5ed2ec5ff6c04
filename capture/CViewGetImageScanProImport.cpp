// The import road: chosen files into the image library, each a row waiting for recognition.
#include "capture/CViewGetImageScanPro.h"

#include "capture/CCDlgBillManageImportDoc.h"
#include "capture/ImageLibrary.h"
#include "capture/PushAnswerWrite.h"
#include "capture/ScanRoad.h"
#include "core/CodeTables.h"
#include "core/TextUtils.h"
#include "core/widgets/FileDialogs.h"
#include "shell/CQuorvaneDoc.h"
#include "store/DatabaseManage_sqlite.h"

#include <QFileInfo>

namespace {

// Either message stops the whole run: a missing library folder, or a workbook that cannot be read.
const QString kFolderFailed = QStringLiteral("图片库目录创建失败，请重新在设置中设置图片库目录！");
const QString kExcelFailed = QStringLiteral("打开excel文件失败！请重试！");

// The files a stopped import did not take, for the lines below the store failure.
QString NotImportedLines(const QStringList& paths)
{
    // Builds a heading line followed by one line per file name, joined with newlines.
    return (QStringList{QStringLiteral("以下文件未导入:")} + FileNameLines(paths)).join(u'\n');
}

} // namespace

void CViewGetImageScanPro::StartImport()
{
    CCDlgBillManageImportDoc dialog;
    // If no file is chosen, the failed rows left from before are cleared and no worker starts.
    // Otherwise the chosen paths are copied into the worker.
    const QStringList paths = ExecFileDialog(dialog);
    if (paths.isEmpty()) {
        m_doc->m_vecFailedRows.clear();
        return;
    }
    m_state->importWorker.Start([link = CaptureViewLink(this), paths] { ThreadImport(link, paths); });
}

// A PDF copied into the library: with a text layer as it is, else also its first page as JPEG.
QString CViewGetImageScanPro::ImportPdf(CQuorvaneDoc* doc, const QString& folder, const QString& path,
                                        bool& fullPdf)
{
    // The result counts as a full PDF only when PdfHasText returns exactly 1. The JPEG of page 0
    // is written only for a PDF without text whose copy succeeded.
    fullPdf = doc->m_pdfEngine.PdfHasText(path) == 1;
    const QString extension = u'.' + path.mid(path.lastIndexOf(u'.') + 1);
    const QString copy = CopyIntoLibrary(folder, path, extension);
    if (!copy.isEmpty() && !fullPdf)
        doc->m_pdfEngine.SavePdfPageAsJpeg(path, PdfPageImagePath(copy), 0);
    return copy;
}

void CViewGetImageScanPro::ThreadImport(CaptureViewLink link, QStringList paths)
{
    DatabaseManage_sqlite store;
    // Uses a store connection of its own. The run ends silently if the connection or
    // ReloadForCapture fails.
    if (store.ConnDataBase() != 0 || !ReloadForCapture(link, store))
        return;
    link.Call([](CViewGetImageScanPro& view) { view.BuildMonthTree(); });
    CQuorvaneDoc* doc = link.Doc();
    // The queue's rows and the failed rows are cleared first, so the report ImportReportJob later
    // gives covers this run only.
    doc->m_queRecognition.ClearRows();
    doc->m_vecFailedRows.clear();
    bool queued = false;
    // A run that stops early still has its queued pages recognised.
    const auto stopRun = [&link, &queued] {
        if (queued)
            ArmTickAfterCaptureRun(link);
    };
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        if (link.Stopped())
            return;
        // The extension is lowercased before comparing, so "X.XLSX" is read as a workbook.
        const QString extension = path.mid(path.lastIndexOf(u'.') + 1).toLower();
        if (extension == u"xls" || extension == u"xlsx") {
            if (!ImportExcel(doc, path)) {
                link.Message(kExcelFailed);
                return stopRun();
            }
            // An Excel file counts as queued once the recognition queue holds rows.
            queued = queued || doc->m_queRecognition.RowCount() > 0;
            continue;
        }
        QString library;
        bool fullPdf = false;
        int status = 0;
        if (extension == u"pdf") {
            const QString folder = EnsureImageLibraryDayFolder();
            if (folder.isEmpty())
                status = -1;
            else
                library = ImportPdf(doc, folder, path, fullPdf);
        } else {
            ImportFileToImageLibrary(path, library, status);
        }
        if (status == -1) {
            link.Message(kFolderFailed);
            return stopRun();
        }
        if (library.isEmpty()) {
            link.Log(QStringLiteral("导入失败: ") + path);
            continue;
        }
        InvoiceRecord record = PlaceholderRecord(library, QFileInfo(path).fileName(), kInputFileImport);
        record.pdfHasText = fullPdf;
        // An OFD copy is listed by a PNG path beside it and is marked as having text.
        if (library.mid(library.lastIndexOf(u'.') + 1) == u"ofd") {
            record.imgPath = library.left(library.lastIndexOf(u'.') + 1) + QStringLiteral("png");
            record.pdfHasText = true;
        }
        doc->m_ctxRecognition.m_nInputWay = kInputFileImport;
        if (!AddCapturedPage(link, store, record, library, RecognitionQueue::kImportedFile)) {
            // The run stops here: what is not listed leaves nothing in the library.
            RemoveImportedCopy(library);
            // The list of files not taken starts at the current file, so the failed file is named
            // along with every file after it.
            const QString notTaken = NotImportedLines(paths.mid(i));
            link.Call([&notTaken](CViewGetImageScanPro& view) {
                PushAnswerWrite::ReportRunStopped(&view, notTaken);
            });
            return stopRun();
        }
        queued = true;
    }
    // A run that reaches the end always arms the tick, even if nothing was queued.
    ArmTickAfterCaptureRun(link);
}

bool CViewGetImageScanPro::ImportExcel(CQuorvaneDoc* doc, const QString& path)
{
    // Only -1 counts as a failed read. An empty workbook still succeeds and queues nothing.
    QList<InvoiceElementInfo> rows;
    if (ReadExcelImport(path, rows) == -1)
        return false;
    if (!rows.isEmpty())
        doc->m_queRecognition.AppendExcelBatch(rows);
    return true;
}
