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
    void WriteAttachments(const InvoiceRecord& record, const QString& stem);
    bool WriteAttachment(const QString& name, const QString& base);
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
        Wrote(Convert(record.invoiceType, picture, target));
    if (m_job.withVouchers && IsPdfName(record.voucherPath))
        Wrote(DownloadReplacing(record.voucherPath,
                                SuffixedName(StemOf(target), QStringLiteral("_查验凭证.pdf")), m_scratch));
    WriteAttachments(record, StemOf(target));
}

void ManagePdfFilesRun::WriteAttachments(const InvoiceRecord& record, const QString& stem)
{
    if (!m_job.withAttachments || record.annexid.isEmpty())
        return;
    const QStringList names = ManageFileExports::CloudAttachments(record);
    for (int j = 0; j < names.size(); ++j)
        Wrote(WriteAttachment(names[j], stem + QStringLiteral("_附件%1").arg(j + 1)));
}

bool ManagePdfFilesRun::WriteAttachment(const QString& name, const QString& base)
{
    // Marks an attachment of a kind that has no PDF form.
    if (KindOf(name) == AttachmentKind::Other)
        return WriteEmptyFile(
            SuffixedName(base, u'_' + KindText(name) + QStringLiteral("不能转PDF文件.pdf")));
    ScratchFileGuard picture(FetchCloudPicture(m_engine, name));
    return Convert(101, picture, SuffixedName(base, QStringLiteral(".pdf")));
}

} // namespace

namespace ManageFileExports {

FileExportResult ExportPdfFiles(const FileExportJob& job)
{
    return ManagePdfFilesRun(job).Run(QStringLiteral("PDF文件导出:"));
}

} // namespace ManageFileExports
