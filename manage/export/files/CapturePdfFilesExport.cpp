/*
 * Writes the one-PDF-per-invoice export of the capture list: each invoice as a PDF under its
 * namer-given target, with its attachments and check voucher as separate PDFs named from the same
 * stem. A PDF source is copied unchanged; a picture goes through ConvertCopy, which converts a
 * scratch copy with ConvertImageToPdf. Attachments that are neither PDF nor JPG leave an empty
 * marker file naming their kind. The per-invoice loop, naming and write reporting come from
 * CaptureInvoiceFileRun and its base; PdfFilesRun supplies only WriteInvoice.
 */
#include "cloud/VoucherFiles.h"
#include "manage/export/files/CaptureFileExports.h"
#include "manage/export/files/CaptureInvoiceFileRun.h"
#include "manage/export/pdf/ConvertImageToPdf.h"
#include "shell/print/CloudPicture.h"

#include <QFile>

namespace {

class PdfFilesRun : public CaptureInvoiceFileRun {
public:
    explicit PdfFilesRun(const FileExportJob& job)
        : CaptureInvoiceFileRun(job, CaptureFileNamer::Flavour::PdfFiles)
    {
    }

private:
    void WriteInvoice(const InvoiceRecord& record, int index, const QString& target) override;
    bool WriteInvoiceFile(const InvoiceRecord& record, const QString& target);
    void WriteAttachments(const InvoiceRecord& record, const QString& stem);
    void WriteAttachment(const QString& path, const QString& name);
    void WriteVoucher(const InvoiceRecord& record, const QString& stem);
    // A picture as a one-page PDF at target, converted from a private copy.
    bool ConvertCopy(int invoiceType, const QString& picture, const QString& target);
};

void PdfFilesRun::WriteInvoice(const InvoiceRecord& record, int, const QString& target)
{
    // Unlike the image export there is no collection-type check: every wanted invoice's image is
    // written.
    if (WantsInvoiceFile(record))
        Wrote(WriteInvoiceFile(record, target), target);
    // StemOf drops the ".pdf" of target, e.g. "D:/out/A.pdf" becomes "D:/out/A", the base for the
    // attachment and voucher names.
    WriteAttachments(record, StemOf(target));
    WriteVoucher(record, StemOf(target));
}

bool PdfFilesRun::ConvertCopy(int invoiceType, const QString& picture, const QString& target)
{
    // Converting from a scratch copy leaves the stored picture untouched; a failed copy fails
    // before any conversion.
    const QString copy = m_scratch.Next(QStringLiteral(".jpg"));
    if (!CopyReplacing(picture, copy))
        return false;
    if (ConvertImageToPdf(invoiceType, m_job.openAfterExport, copy, target))
        return true;
    // Only a failed conversion removes the copy here; after a success it stays until the scratch
    // folder is removed with the run.
    QFile::remove(copy);
    return false;
}

bool PdfFilesRun::WriteInvoiceFile(const InvoiceRecord& record, const QString& target)
{
    if (IsPdfName(record.imgPath))
        return CopyReplacing(record.imgPath, target); // the invoice's own PDF, every page, unchanged
    return ConvertCopy(record.invoiceType, record.imgPath, target);
}

void PdfFilesRun::WriteAttachments(const InvoiceRecord& record, const QString& stem)
{
    if (!m_job.withAttachments || record.annexid.isEmpty() || !m_job.attachmentPaths)
        return;
    const QStringList paths = m_job.attachmentPaths(record.annexid);
    // With stem "D:/out/A", the first attachment gets the name "D:/out/A_附件1", its extension added
    // by WriteAttachment.
    for (int k = 0; k < paths.size(); ++k)
        WriteAttachment(paths[k], stem + QStringLiteral("_附件%1").arg(k + 1));
}

void PdfFilesRun::WriteAttachment(const QString& path, const QString& name)
{
    // kind is the last three characters lowered, so "scan.JPG" gives "jpg" while "scan.jpeg" gives
    // "peg" and takes the marker branch.
    const QString kind = LastThreeLower(path);
    if (kind == u"pdf" || kind == u"jpg") {
        const QString target = SuffixedName(name, QStringLiteral(".pdf"));
        // A JPG attachment goes through the same scratch-copy conversion as an invoice picture,
        // with a fixed type value instead of an invoice's.
        Wrote(kind == u"pdf" ? CopyReplacing(path, target) : ConvertCopy(101, path, target), target);
    } else { // marks an attachment of a kind that has no PDF form
        // E.g. "note.docx" gives kind "ocx" and the empty file "A_附件1_ocx不能转PDF文件.pdf".
        const QString target = SuffixedName(name, u'_' + kind + QStringLiteral("不能转PDF文件.pdf"));
        Wrote(WriteEmptyFile(target), target);
    }
}

void PdfFilesRun::WriteVoucher(const InvoiceRecord& record, const QString& stem)
{
    if (!m_job.withVouchers)
        return;
    const QString target = SuffixedName(stem, QStringLiteral("_查验凭证.pdf"));
    switch (KindOfVoucher(record)) {
    case VoucherKind::Service:
        // A service voucher is downloaded into scratch and then copied over target, so a failed
        // download leaves target as it was.
        Wrote(DownloadReplacing(record.voucherPath, target, m_scratch), target);
        break;
    case VoucherKind::Written:
        if (ReplacingInvoice() || !QFile::exists(target)) // else an earlier voucher of that name stays
            Wrote(CopyReplacing(record.voucherPath, target), target);
        break;
    case VoucherKind::None:
        break;
    }
}

} // namespace

namespace CaptureFileExports {

FileExportResult ExportPdfFiles(const FileExportJob& job)
{
    // The base class's Run drives WriteInvoice directly; unlike the image export, nothing is
    // opened afterwards here.
    return PdfFilesRun(job).Run(QStringLiteral("PDF文件导出:"));
}

} // namespace CaptureFileExports
