/*
 * Looks up a record's attachment list from the cloud and produces its picture as a local scratch
 * file. CloudAttachments picks the purchase or reimbursement request by inputType and returns
 * nothing for any other type. CloudInvoicePicture tries the fetched picture first and falls back
 * to drawing the virtual invoice into a new scratch JPG; the returned file is the caller's to
 * delete.
 */
#include "cloud/ScratchFile.h"
#include "cloud/requests/CInvoiceManageRequests.h"
#include "manage/export/files/ExportFileOps.h"
#include "manage/export/files/ManageFileExports.h"
#include "render/pages/VirtualInvoiceImage.h"
#include "shell/print/CloudPicture.h"

#include <QFile>
#include <QImageReader>

namespace ManageFileExports {

QStringList CloudAttachments(const InvoiceRecord& record)
{
    QStringList paths, names;
    QString msg;
    int code = 0;
    if (record.inputType == 1)
        code = CInvoiceManageRequests::SelAnnexPur(record.annexid, paths, names, msg);
    else if (record.inputType == 2)
        code = CInvoiceManageRequests::SelAnnexReimb(record.annexid, paths, names, msg);
    else
        return {};
    // The paths come back even after a refusal, and the error is shown only when the server sent a
    // message, so a non-zero code with an empty msg passes silently.
    if (code != 0 && !msg.isEmpty())
        ShowExportError(msg);
    return paths;
}

QString CloudInvoicePicture(PdfEngine& engine, const InvoiceRecord& record)
{
    QString picture = record.imgPath.isEmpty() ? QString() : FetchCloudPicture(engine, record.imgPath);
    // A fetched file that QImageReader cannot decode is deleted, so no unusable scratch file is
    // left, and the virtual invoice is drawn instead.
    if (!picture.isEmpty() && QImageReader(picture).canRead())
        return picture;
    if (!picture.isEmpty())
        QFile::remove(picture);
    const QString drawn = CreateScratchFile(QStringLiteral("VirtualInvoice"), QStringLiteral(".jpg"));
    if (drawn.isEmpty())
        return {};
    // The drawn scratch file is removed when drawing fails, so an empty return leaves nothing
    // behind.
    if (ExportVirtualImage(drawn, record).isEmpty()) {
        QFile::remove(drawn);
        return {};
    }
    return drawn;
}

} // namespace ManageFileExports
