#include "manage/export/files/CaptureFileExports.h"
#include "manage/export/files/CaptureInvoiceFileRun.h"
#include "platform/pdf/PdfEngine.h"
#include "shell/print/CloudPicture.h"

#include <QFile>

namespace {

class ImageExportRun : public CaptureInvoiceFileRun {
public:
    explicit ImageExportRun(const FileExportJob& job)
        : CaptureInvoiceFileRun(job, CaptureFileNamer::Flavour::Images)
    {
    }

    FileExportOutcome Export();

private:
    void WriteInvoice(const InvoiceRecord& record, int index, const QString& target) override;
    void WritePicture(const InvoiceRecord& record, const QString& target);
    void WriteAttachments(const InvoiceRecord& record, const QString& base);
    void WriteVoucher(const InvoiceRecord& record, const QString& base);

    PdfEngine m_engine;
    QString m_strOpenPath;
};

FileExportOutcome ImageExportRun::Export()
{
    const FileExportOutcome outcome = Run(QStringLiteral("图片导出:"));
    if (outcome == FileExportOutcome::Finished && m_job.openAfterExport && !m_strOpenPath.isEmpty() &&
        QFile::exists(m_strOpenPath))
        OpenAfterExport(m_strOpenPath);
    return outcome;
}

void ImageExportRun::WriteInvoice(const InvoiceRecord& record, int index, const QString& target)
{
    if (WantsInvoiceFile(record) && HasCapturedPicture(record.collectionType))
        WritePicture(record, target);
    WriteAttachments(record, target);
    WriteVoucher(record, target);
    if (index == 0)
        m_strOpenPath = target;
}

void ImageExportRun::WritePicture(const InvoiceRecord& record, const QString& target)
{
    if (!IsPdfName(record.imgPath)) {
        CopyAsJpeg(record.imgPath, target);
        return;
    }
    const QString copy = m_scratch.Next(QStringLiteral(".pdf"));
    const QString page = m_scratch.Next(QStringLiteral(".jpg"));
    if (CopyReplacing(record.imgPath, copy) && RenderFirstPage(m_engine, copy, page))
        CopyReplacing(page, target);
}

void ImageExportRun::WriteAttachments(const InvoiceRecord& record, const QString& base)
{
    if (!m_job.withAttachments || record.annexid.isEmpty() || !m_job.attachmentPaths)
        return;
    const QStringList paths = m_job.attachmentPaths(record.annexid);
    for (int k = 0; k < paths.size(); ++k)
        CopyReplacing(paths[k],
                      StemOf(base) + QStringLiteral("_附件%1").arg(k + 1) + LowerExtension(paths[k]));
}

void ImageExportRun::WriteVoucher(const InvoiceRecord& record, const QString& base)
{
    if (!m_job.withVouchers || record.voucherPath.isEmpty() || !IsPdfName(record.voucherPath))
        return;
    // Converted from a private copy: a voucher PDF already in the target folder stays untouched.
    const QString copy = m_scratch.Next(QStringLiteral(".pdf"));
    const QString page = m_scratch.Next(QStringLiteral(".jpg"));
    if (FetchVoucher(record.voucherPath, copy) && RenderFirstPage(m_engine, copy, page))
        CopyReplacing(page, StemOf(base) + QStringLiteral("_查验凭证.jpg"));
}

} // namespace

namespace CaptureFileExports {

FileExportOutcome ExportImages(const FileExportJob& job)
{
    return ImageExportRun(job).Export();
}

} // namespace CaptureFileExports
