#include "manage/export/pdf/ConvertImageToPdf.h"

#include "core/image/CRawImage.h"
#include "core/image/ImageProcessors.h"
#include "core/image/RewriteTiffFile.h"
#include "manage/export/files/ExportFileOps.h"
#include "manage/export/pdf/InvoicePageSizes.h"
#include "platform/pdf/PdfWriter.h"

#include <QFile>

namespace {

constexpr unsigned kSaveByExtension = 3;

bool IsWholeFifty(int dpi)
{
    return dpi > 0 && dpi % 50 == 0;
}

} // namespace

bool AddInvoicePicturePage(PdfWriter& document, int invoiceType, const QString& picturePath)
{
    RewriteTiffFile(picturePath);
    CRawImage picture;
    if (picture.Load(picturePath) != 0 || picture.IsEmpty())
        return document.AddImagePage(picturePath); // leaves the blank page
    double width = 0, height = 0;                  // 0: the picture's own size
    const std::optional<InvoicePageSize> form = PageSizeOfType(invoiceType);
    if (form && !(IsWholeFifty(picture.GetXDpi()) && IsWholeFifty(picture.GetYDpi()))) {
        width = form->width;
        height = form->height;
        const bool onItsSide = form->landscape ? picture.GetWidth() < picture.GetHeight()
                                               : picture.GetWidth() > picture.GetHeight();
        if (onItsSide &&
            (!RotateDib(&picture, nullptr, 1, 0) || !picture.Save(picturePath, kSaveByExtension)))
            return document.AddImagePage(QString());
    }
    picture.Free();
    return document.AddImagePage(picturePath, width, height);
}

bool ConvertImageToPdf(int invoiceType, bool openAfter, const QString& source, const QString& target)
{
    PdfWriter document;
    if (!document.IsValid() || !AddInvoicePicturePage(document, invoiceType, source) ||
        !document.SaveToFile(target))
        return false;
    QFile::remove(source);
    if (openAfter)
        OpenAfterExport(target);
    return true;
}
