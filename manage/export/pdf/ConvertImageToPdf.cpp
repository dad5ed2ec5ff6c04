#include "manage/export/pdf/ConvertImageToPdf.h"

#include "core/image/CRawImage.h"
#include "core/image/ImageProcessors.h"
#include "core/image/RewriteTiffFile.h"
#include "manage/export/pdf/InvoicePageSizes.h"
#include "platform/pdf/PdfWriter.h"
#include "shell/FileOpener.h"

#include <QCoreApplication>
#include <QFile>

namespace {

constexpr unsigned kSaveByExtension = 3;

bool IsWholeFifty(int dpi)
{
    return dpi > 0 && dpi % 50 == 0;
}

} // namespace

bool ConvertImageToPdf(int invoiceType, bool openAfter, const QString& source, const QString& target)
{
    PdfWriter document;
    if (!document.IsValid())
        return false;
    RewriteTiffFile(source);
    CRawImage picture;
    if (picture.Load(source) != 0 || picture.IsEmpty())
        return false;
    double width = 0, height = 0; // 0: the picture's own size
    const std::optional<InvoicePageSize> form = PageSizeOfType(invoiceType);
    if (form && !(IsWholeFifty(picture.GetXDpi()) && IsWholeFifty(picture.GetYDpi()))) {
        width = form->width;
        height = form->height;
        const bool onItsSide = form->landscape ? picture.GetWidth() < picture.GetHeight()
                                               : picture.GetWidth() > picture.GetHeight();
        if (onItsSide && (!RotateDib(&picture, nullptr, 1, 0) || !picture.Save(source, kSaveByExtension)))
            return false;
    }
    picture.Free();
    if (!document.AddImagePage(source, width, height) || !document.SaveToFile(target))
        return false;
    QFile::remove(source);
    if (openAfter)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [target] { OpenExportedFile(target); }, Qt::QueuedConnection);
    return true;
}
