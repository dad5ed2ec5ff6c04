/*
 * Naming and attachment handling shared by the management list's per-invoice exports. TargetFor
 * numbers each record after the chosen path's file name. KindOf and KindText classify an
 * attachment by its server name. WriteAttachments walks the cloud attachment list and asks the
 * subclass for each target and writer.
 */
#include "manage/export/files/ManageInvoiceFileRun.h"

#include "core/TextUtils.h"
#include "manage/export/files/ManageFileExports.h"
#include "shell/print/CloudPicture.h"

QString ManageInvoiceFileRun::TargetFor(const InvoiceRecord&, int index)
{
    const qsizetype slash = m_job.chosenPath.lastIndexOf(u'/');
    // For example, chosenPath "D:/out/inv" at index 0 gives "inv0001", which FitExportName then
    // fits before the extension is appended. With no slash, slash is -1, so the whole path becomes
    // the name and no folder is prefixed.
    const QString name =
        m_job.chosenPath.mid(slash + 1) + QStringLiteral("%1").arg(index + 1, 4, 10, QLatin1Char('0'));
    return m_job.chosenPath.left(slash + 1) + FitExportName(name, m_job.extension) + m_job.extension;
}

ManageInvoiceFileRun::AttachmentKind ManageInvoiceFileRun::KindOf(const QString& serverName)
{
    if (IsPdfName(serverName))
        return AttachmentKind::Pdf;
    return LastThreeLower(serverName) == u"jpg" ? AttachmentKind::Jpeg : AttachmentKind::Other;
}

QString ManageInvoiceFileRun::KindText(const QString& serverName)
{
    const QString extension = LowerExtension(serverName);
    // When no extension is found, the last three characters stand in for it.
    return extension.isEmpty() ? LastThreeLower(serverName) : extension.mid(1);
}

void ManageInvoiceFileRun::WriteAttachments(const InvoiceRecord& record, const QString& stem)
{
    if (!m_job.withAttachments || record.annexid.isEmpty())
        return;
    const QStringList names = ManageFileExports::CloudAttachments(record);
    for (int j = 0; j < names.size(); ++j) {
        // Attachments are numbered from 1 in list order, so the k-th goes to stem + "_附件k".
        const QString target = AttachmentTarget(names[j], stem + QStringLiteral("_附件%1").arg(j + 1));
        Wrote(WriteAttachment(names[j], target), target);
    }
}
