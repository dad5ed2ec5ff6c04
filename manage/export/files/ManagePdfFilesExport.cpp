#include "cloud/requests/DownloadRequests.h"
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
    // A scratch picture as a one-page PDF at target; the picture is gone afterwards.
    void Convert(int invoiceType, ScratchFileGuard& picture, const QString& target);
};

void ManagePdfFilesRun::Convert(int invoiceType, ScratchFileGuard& picture, const QString& target)
{
    if (!picture.Path().isEmpty() &&
        ConvertImageToPdf(invoiceType, m_job.openAfterExport, picture.Path(), target))
        picture.Release(); // the conversion deleted it
}

void ManagePdfFilesRun::WriteInvoice(const InvoiceRecord& record, int, const QString& target)
{
    // A picture that cannot be fetched is replaced by the virtual invoice.
    ScratchFileGuard picture(ManageFileExports::CloudInvoicePicture(m_engine, record));
    if (m_job.withInvoices)
        Convert(record.invoiceType, picture, target);
    if (m_job.withVouchers && IsPdfName(record.voucherPath))
        CDownloadRequests::DownloadImg(StemOf(target) + QStringLiteral("_查验凭证.pdf"), record.voucherPath,
                                       true);
    WriteAttachments(record, StemOf(target));
}

void ManagePdfFilesRun::WriteAttachments(const InvoiceRecord& record, const QString& stem)
{
    if (!m_job.withAttachments || record.annexid.isEmpty())
        return;
    const QStringList names = ManageFileExports::CloudAttachments(record);
    for (int j = 0; j < names.size(); ++j) {
        const QString base = stem + QStringLiteral("_附件%1").arg(j + 1);
        if (KindOf(names[j]) == AttachmentKind::Other) {
            // Marks an attachment of a kind that has no PDF form.
            QFile marker(base + u'_' + KindText(names[j]) + QStringLiteral("不能转PDF文件.pdf"));
            marker.open(QIODevice::WriteOnly | QIODevice::Truncate);
            continue;
        }
        ScratchFileGuard picture(FetchCloudPicture(m_engine, names[j]));
        Convert(101, picture, base + QStringLiteral(".pdf"));
    }
}

} // namespace

namespace ManageFileExports {

FileExportOutcome ExportPdfFiles(const FileExportJob& job)
{
    return ManagePdfFilesRun(job).Run(QStringLiteral("PDF文件导出:"));
}

} // namespace ManageFileExports
