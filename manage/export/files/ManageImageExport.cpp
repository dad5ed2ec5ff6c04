#include "cloud/requests/DownloadRequests.h"
#include "manage/export/files/ManageFileExports.h"
#include "manage/export/files/ManageInvoiceFileRun.h"
#include "render/pages/VirtualInvoiceImage.h"
#include "shell/print/CloudPicture.h"

#include <QFile>

namespace {

class ManageImageRun : public ManageInvoiceFileRun {
public:
    using ManageInvoiceFileRun::ManageInvoiceFileRun;

    FileExportOutcome Export();

private:
    void WriteInvoice(const InvoiceRecord& record, int index, const QString& target) override;
    void WritePicture(const InvoiceRecord& record, const QString& target);
    // The voucher's first page beside the target; its path, or the empty text.
    QString WriteVoucher(const InvoiceRecord& record, const QString& stem);
    void WriteAttachments(const InvoiceRecord& record, const QString& stem);

    QString m_strOpenPath;
};

FileExportOutcome ManageImageRun::Export()
{
    const FileExportOutcome outcome = Run(QStringLiteral("图片导出:"));
    if (outcome == FileExportOutcome::Finished && m_job.openAfterExport && !m_strOpenPath.isEmpty())
        OpenAfterExport(m_strOpenPath);
    return outcome;
}

void ManageImageRun::WriteInvoice(const InvoiceRecord& record, int, const QString& target)
{
    if (m_job.withInvoices)
        WritePicture(record, target);
    QString shown = target;
    if (const QString voucher = WriteVoucher(record, StemOf(target)); !voucher.isEmpty())
        shown = voucher;
    WriteAttachments(record, StemOf(target));
    // The first record that wrote its file gives the file to open.
    if (m_strOpenPath.isEmpty() && QFile::exists(shown))
        m_strOpenPath = shown;
}

void ManageImageRun::WritePicture(const InvoiceRecord& record, const QString& target)
{
    if (HasCapturedPicture(record.collectionType)) {
        ScratchFileGuard picture(FetchCloudPicture(m_engine, record.imgPath));
        if (!picture.Path().isEmpty())
            CopyReplacing(picture.Path(), target);
        if (QFile::exists(target))
            return;
    }
    ExportVirtualImage(target, record);
}

QString ManageImageRun::WriteVoucher(const InvoiceRecord& record, const QString& stem)
{
    if (!m_job.withVouchers || record.voucherPath.isEmpty() || !IsPdfName(record.voucherPath))
        return {};
    ScratchFileGuard page(FetchCloudPicture(m_engine, record.voucherPath));
    const QString target = stem + QStringLiteral("_查验凭证.jpg");
    return !page.Path().isEmpty() && CopyReplacing(page.Path(), target) ? target : QString();
}

void ManageImageRun::WriteAttachments(const InvoiceRecord& record, const QString& stem)
{
    if (!m_job.withAttachments || record.annexid.isEmpty())
        return;
    const QStringList names = ManageFileExports::CloudAttachments(record);
    for (int j = 0; j < names.size(); ++j) {
        const QString base = stem + QStringLiteral("_附件%1").arg(j + 1);
        switch (KindOf(names[j])) {
        case AttachmentKind::Pdf: {
            ScratchFileGuard page(FetchCloudPicture(m_engine, names[j]));
            if (!page.Path().isEmpty())
                CopyReplacing(page.Path(), base + QStringLiteral(".jpg"));
            break;
        }
        case AttachmentKind::Jpeg:
            CDownloadRequests::DownloadImg(base + QStringLiteral(".jpg"), names[j], true);
            break;
        case AttachmentKind::Other: // its own bytes, named for what it is
            CDownloadRequests::DownloadImg(base + u'_' + KindText(names[j]) + QStringLiteral("不能转JPG.jpg"),
                                           names[j], true);
            break;
        }
    }
}

} // namespace

namespace ManageFileExports {

FileExportOutcome ExportImages(const FileExportJob& job)
{
    return ManageImageRun(job).Export();
}

} // namespace ManageFileExports
