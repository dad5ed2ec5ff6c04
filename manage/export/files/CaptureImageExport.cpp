/*
 * Writes the image export of the capture list: each invoice's picture under its namer-given ".jpg"
 * target, with its attachments and check voucher beside it, and a PDF source turned into a JPEG of
 * its first page. ImageExportRun supplies WriteInvoice to the per-invoice run of its base, which
 * hands it the target and scratch folder and takes each outcome through Wrote. FirstPageOf is the
 * shared step that copies a PDF into scratch and renders its page 0. Export wraps Run and, unless
 * the user stopped, opens the first invoice's file afterwards.
 */
#include "cloud/VoucherFiles.h"
#include "manage/export/files/CaptureFileExports.h"
#include "manage/export/files/CaptureInvoiceFileRun.h"
#include "platform/pdf/PdfEngine.h"
#include "shell/print/CloudPicture.h"

#include <QFile>
#include <functional>

namespace {

class ImageExportRun : public CaptureInvoiceFileRun {
public:
    explicit ImageExportRun(const FileExportJob& job)
        : CaptureInvoiceFileRun(job, CaptureFileNamer::Flavour::Images)
    {
    }

    FileExportResult Export();

private:
    void WriteInvoice(const InvoiceRecord& record, int index, const QString& target) override;
    bool WritePicture(const InvoiceRecord& record, const QString& target);
    void WriteAttachments(const InvoiceRecord& record, const QString& base);
    void WriteVoucher(const InvoiceRecord& record, const QString& base);
    // The first page of a PDF that fetch copies into scratch, as a JPEG in scratch; empty when
    // none came.
    QString FirstPageOf(const std::function<bool(const QString& copy)>& fetch);

    PdfEngine m_engine;
    QString m_strOpenPath;
};

FileExportResult ImageExportRun::Export()
{
    // WriteInvoice fills m_strOpenPath as a side effect while Run goes through the records, so it
    // is read only after Run returns.
    const FileExportResult result = Run(QStringLiteral("图片导出:"));
    // The target of index 0 is recorded even when nothing was written there (not wanted, skipped
    // or failed), so the file must still exist before it is opened.
    if (result.outcome != FileExportOutcome::Stopped && m_job.openAfterExport && !m_strOpenPath.isEmpty() &&
        QFile::exists(m_strOpenPath))
        OpenAfterExport(m_strOpenPath);
    return result;
}

void ImageExportRun::WriteInvoice(const InvoiceRecord& record, int index, const QString& target)
{
    // The picture is written only for a wanted invoice from one of the collection ways
    // HasCapturedPicture accepts; attachments and voucher are still attempted, each with its own
    // checks.
    if (WantsInvoiceFile(record) && HasCapturedPicture(record.collectionType))
        Wrote(WritePicture(record, target), target);
    WriteAttachments(record, target);
    WriteVoucher(record, target);
    // Only the first record's target is kept for opening after the export.
    if (index == 0)
        m_strOpenPath = target;
}

QString ImageExportRun::FirstPageOf(const std::function<bool(const QString& copy)>& fetch)
{
    // Rendered from a private copy: the source and any PDF in the target folder stay untouched.
    const QString copy = m_scratch.Next(QStringLiteral(".pdf"));
    // A failed fetch gives the empty text without rendering; PdfPageAsJpeg also gives it when page
    // 0 cannot be rendered.
    return fetch(copy) ? PdfPageAsJpeg(m_engine, copy, 0, m_scratch) : QString();
}

bool ImageExportRun::WritePicture(const InvoiceRecord& record, const QString& target)
{
    // Any other picture keeps its bytes, whatever its format, under the ".jpg" name.
    if (!IsPdfName(record.imgPath))
        return CopyReplacing(record.imgPath, target);
    // A PDF picture contributes only its first page; later pages are not exported.
    const QString page =
        FirstPageOf([&](const QString& copy) { return CopyReplacing(record.imgPath, copy); });
    // Reports failure both when no page came out and when copying the page to target fails.
    return !page.isEmpty() && CopyReplacing(page, target);
}

void ImageExportRun::WriteAttachments(const InvoiceRecord& record, const QString& base)
{
    if (!m_job.withAttachments || record.annexid.isEmpty() || !m_job.attachmentPaths)
        return;
    const QStringList paths = m_job.attachmentPaths(record.annexid);
    for (int k = 0; k < paths.size(); ++k) {
        // For base "D:/out/A.jpg" and a second attachment "x.PNG", StemOf gives "D:/out/A" and the
        // target is "D:/out/A_附件2.png"; an attachment without a valid extension gets none.
        const QString target =
            SuffixedName(StemOf(base), QStringLiteral("_附件%1").arg(k + 1) + LowerExtension(paths[k]));
        Wrote(CopyReplacing(paths[k], target), target);
    }
}

void ImageExportRun::WriteVoucher(const InvoiceRecord& record, const QString& base)
{
    // Only a voucher stored under a PDF name is exported as an image; any other is passed over
    // without a report.
    if (!m_job.withVouchers || KindOfVoucher(record) == VoucherKind::None || !IsPdfName(record.voucherPath))
        return;
    const QString page = FirstPageOf([&](const QString& copy) { return FetchVoucher(record, copy); });
    // The voucher sits beside the invoice, e.g. "D:/out/A_查验凭证.jpg", whatever its page count.
    const QString target = SuffixedName(StemOf(base), QStringLiteral("_查验凭证.jpg"));
    Wrote(!page.isEmpty() && CopyReplacing(page, target), target);
}

} // namespace

namespace CaptureFileExports {

FileExportResult ExportImages(const FileExportJob& job)
{
    return ImageExportRun(job).Export();
}

} // namespace CaptureFileExports
