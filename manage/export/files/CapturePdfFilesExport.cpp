#include "cloud/requests/DownloadRequests.h"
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
    void WriteInvoiceFile(const InvoiceRecord& record, const QString& target);
    void WriteAttachments(const InvoiceRecord& record, const QString& stem);
    void WriteVoucher(const InvoiceRecord& record, const QString& stem);
    // A picture as a one-page PDF at target, converted from a private copy.
    void ConvertCopy(int invoiceType, const QString& picture, const QString& target);
};

void PdfFilesRun::WriteInvoice(const InvoiceRecord& record, int, const QString& target)
{
    if (WantsInvoiceFile(record))
        WriteInvoiceFile(record, target);
    WriteAttachments(record, StemOf(target));
    WriteVoucher(record, StemOf(target));
}

void PdfFilesRun::ConvertCopy(int invoiceType, const QString& picture, const QString& target)
{
    const QString copy = m_scratch.Next(QStringLiteral(".jpg"));
    if (CopyReplacing(picture, copy) && !ConvertImageToPdf(invoiceType, m_job.openAfterExport, copy, target))
        QFile::remove(copy);
}

void PdfFilesRun::WriteInvoiceFile(const InvoiceRecord& record, const QString& target)
{
    if (IsPdfName(record.imgPath))
        CopyReplacing(record.imgPath, target); // the invoice's own PDF, every page, unchanged
    else
        ConvertCopy(record.invoiceType, record.imgPath, target);
}

void PdfFilesRun::WriteAttachments(const InvoiceRecord& record, const QString& stem)
{
    if (!m_job.withAttachments || record.annexid.isEmpty() || !m_job.attachmentPaths)
        return;
    const QStringList paths = m_job.attachmentPaths(record.annexid);
    for (int k = 0; k < paths.size(); ++k) {
        const QString kind = LastThreeLower(paths[k]);
        const QString name = stem + QStringLiteral("_附件%1").arg(k + 1);
        if (kind == u"pdf") {
            CopyReplacing(paths[k], name + QStringLiteral(".pdf"));
        } else if (kind == u"jpg") {
            ConvertCopy(101, paths[k], name + QStringLiteral(".pdf"));
        } else {
            // Marks an attachment of a kind that has no PDF form.
            QFile marker(name + u'_' + kind + QStringLiteral("不能转PDF文件.pdf"));
            marker.open(QIODevice::WriteOnly | QIODevice::Truncate);
        }
    }
}

void PdfFilesRun::WriteVoucher(const InvoiceRecord& record, const QString& stem)
{
    if (!m_job.withVouchers || record.voucherPath.isEmpty())
        return;
    const QString target = stem + QStringLiteral("_查验凭证.pdf");
    if (record.voucherPath.contains(QStringLiteral("invoiceimg")))
        CDownloadRequests::DownloadImg(target, record.voucherPath, true);
    else if (!QFile::exists(target))
        CopyReplacing(record.voucherPath, target);
}

} // namespace

namespace CaptureFileExports {

FileExportOutcome ExportPdfFiles(const FileExportJob& job)
{
    return PdfFilesRun(job).Run(QStringLiteral("PDF文件导出:"));
}

} // namespace CaptureFileExports
