/*
 * Decides that a capture-list invoice has a picture when the file at its image path exists.
 */
#include "manage/export/files/CaptureInvoiceFileRun.h"

#include <QFile>

bool CaptureInvoiceFileRun::HasPicture(const InvoiceRecord& record) const
{
    return QFile::exists(record.imgPath);
}
