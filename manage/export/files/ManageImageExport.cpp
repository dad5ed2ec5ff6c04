/*
 * Exports each record as a JPG at its numbered target, with a voucher JPG and the attachments
 * written beside it. ManageImageRun plugs into ManageInvoiceFileRun's per-invoice loop.
 * WriteInvoice writes the picture, then the voucher, then the attachments, and remembers the first
 * existing file so it can be opened once the run ends. Each failed write goes through Wrote, so it
 * is reported with the batch.
 */
#include "manage/export/files/ManageFileExports.h"
#include "manage/export/files/ManageInvoiceFileRun.h"
#include "render/pages/VirtualInvoiceImage.h"
#include "shell/print/CloudPicture.h"

#include <QFile>

namespace {

class ManageImageRun : public ManageInvoiceFileRun {
public:
    using ManageInvoiceFileRun::ManageInvoiceFileRun;

    FileExportResult Export();

private:
    void WriteInvoice(const InvoiceRecord& record, int index, const QString& target) override;
    bool WritePicture(const InvoiceRecord& record, const QString& target);
    // The voucher's first page beside the target; its path, or the empty text.
    QString WriteVoucher(const InvoiceRecord& record, const QString& stem);
    // A JPG of the attachment, or its own bytes named for what it is.
    QString AttachmentTarget(const QString& name, const QString& base) const override;
    bool WriteAttachment(const QString& name, const QString& target) override;

    // Set once, by the first record whose shown file exists; while it is empty nothing is opened.
    QString m_strOpenPath;
};

FileExportResult ManageImageRun::Export()
{
    const FileExportResult result = Run(QStringLiteral("图片导出:"));
    // Opening is skipped after a cancel or an abandoned conflict, but it still happens for
    // Finished and Failed runs.
    if (result.outcome != FileExportOutcome::Stopped && m_job.openAfterExport && !m_strOpenPath.isEmpty())
        OpenAfterExport(m_strOpenPath);
    return result;
}

void ManageImageRun::WriteInvoice(const InvoiceRecord& record, int, const QString& target)
{
    // Without withInvoices the picture is not written, but the voucher and attachments still are.
    if (m_job.withInvoices)
        Wrote(WritePicture(record, target), target);
    // A written voucher is preferred over the picture as the file to open.
    QString shown = target;
    if (const QString voucher = WriteVoucher(record, StemOf(target)); !voucher.isEmpty())
        shown = voucher;
    WriteAttachments(record, StemOf(target));
    // The first record that wrote its file gives the file to open.
    if (m_strOpenPath.isEmpty() && QFile::exists(shown))
        m_strOpenPath = shown;
}

bool ManageImageRun::WritePicture(const InvoiceRecord& record, const QString& target)
{
    // Only a captured picture is fetched; a failed fetch or copy falls through to drawing the
    // virtual invoice straight at target.
    if (HasCapturedPicture(record.collectionType)) {
        ScratchFileGuard picture(FetchCloudPicture(m_engine, record.imgPath));
        if (!picture.Path().isEmpty() && CopyReplacing(picture.Path(), target))
            return true;
    }
    return !ExportVirtualImage(target, record).isEmpty();
}

QString ManageImageRun::WriteVoucher(const InvoiceRecord& record, const QString& stem)
{
    // Only a voucher stored as a PDF is exported, and the fetch turns it into the picture that is
    // copied to target.
    if (!m_job.withVouchers || record.voucherPath.isEmpty() || !IsPdfName(record.voucherPath))
        return {};
    ScratchFileGuard page(FetchCloudPicture(m_engine, record.voucherPath));
    const QString target = SuffixedName(stem, QStringLiteral("_查验凭证.jpg"));
    return Wrote(!page.Path().isEmpty() && CopyReplacing(page.Path(), target), target) ? target : QString();
}

QString ManageImageRun::AttachmentTarget(const QString& name, const QString& base) const
{
    // An unconvertible kind gets its extension plus a fixed suffix in its name; for example, a
    // server name ending in ".png" under base "a0001_附件2" is named "a0001_附件2_png" followed by
    // that suffix.
    if (KindOf(name) == AttachmentKind::Other)
        return SuffixedName(base, u'_' + KindText(name) + QStringLiteral("不能转JPG.jpg"));
    return SuffixedName(base, QStringLiteral(".jpg"));
}

bool ManageImageRun::WriteAttachment(const QString& name, const QString& target)
{
    // JPGs and unconvertible kinds are downloaded byte for byte; only PDFs go through the picture
    // fetch.
    if (KindOf(name) != AttachmentKind::Pdf) // a JPG, or another kind's own bytes
        return DownloadReplacing(name, target, m_scratch);
    ScratchFileGuard page(FetchCloudPicture(m_engine, name));
    return !page.Path().isEmpty() && CopyReplacing(page.Path(), target);
}

} // namespace

namespace ManageFileExports {

FileExportResult ExportImages(const FileExportJob& job)
{
    return ManageImageRun(job).Export();
}

} // namespace ManageFileExports
