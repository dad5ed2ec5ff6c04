#include "manage/export/files/ManageFileExports.h"
#include "manage/export/files/ManageInvoiceFileRun.h"
#include "manage/export/pdf/ConvertImageToPdf.h"
#include "shell/print/CloudPicture.h"

#include <QFile>

namespace {

class ManagePdfFilesRun : public ManageInvoiceFileRun {
public:
    using ManageInvoiceFileRun::ManageInvoiceFileRun;

private:
    void WriteInvoice(const InvoiceRecord& record, int index, const QString& target) override;
    // A PDF of the attachment, or an empty file that marks a kind without one.
    QString AttachmentTarget(const QString& name, const QString& base) const override;
    bool WriteAttachment(const QString& name, const QString& target) override;
    // A scratch picture as a one-page PDF at target; the picture is gone afterwards.
    bool Convert(int invoiceType, ScratchFileGuard& picture, const QString& target);
};

bool ManagePdfFilesRun::Convert(int invoiceType, ScratchFileGuard& picture, const QString& target)
{
    if (picture.Path().isEmpty() ||
        !ConvertImageToPdf(invoiceType, m_job.openAfterExport, picture.Path(), target))
        return false;
    picture.Release(); // the conversion deleted it
    return true;
}

void ManagePdfFilesRun::WriteInvoice(const InvoiceRecord& record, int, const QString& target)
{
    // A picture that cannot be fetched is replaced by the virtual invoice.
    ScratchFileGuard picture(ManageFileExports::CloudInvoicePicture(m_engine, record));
    if (m_job.withInvoices)
        Wrote(Convert(record.invoiceType, picture, target), target);
    if (m_job.withVouchers && IsPdfName(record.voucherPath)) {
        const QString voucher = SuffixedName(StemOf(target), QStringLiteral("_查验凭证.pdf"));
        Wrote(DownloadReplacing(record.voucherPath, voucher, m_scratch), voucher);
    }
    WriteAttachments(record, StemOf(target));
}

QString ManagePdfFilesRun::AttachmentTarget(const QString& name, const QString& base) const
{
    if (KindOf(name) == AttachmentKind::Other)
        return SuffixedName(base, u'_' + KindText(name) + QStringLiteral("不能转PDF文件.pdf"));
    return SuffixedName(base, QStringLiteral(".pdf"));
}

bool ManagePdfFilesRun::WriteAttachment(const QString& name, const QString& target)
{
    if (KindOf(name) == AttachmentKind::Other)
        return WriteEmptyFile(target);
    ScratchFileGuard picture(FetchCloudPicture(m_engine, name));
    return Convert(101, picture, target);
}

} // namespace

namespace ManageFileExports {

FileExportResult ExportPdfFiles(const FileExportJob& job)
{
    return ManagePdfFilesRun(job).Run(QStringLiteral("PDF文件导出:"));
}

} // namespace ManageFileExports
