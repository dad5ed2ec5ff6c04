/*
 * Places invoice pictures as PDF pages and writes single-page PDFs. A JPEG whose header suffices
 * goes in directly through TryAddJpegInvoicePage. Anything else takes AddInvoicePicturePage's
 * decode path, which may turn the picture and save it back. FormPaper picks the form's paper only
 * when a resolution is not a positive multiple of 50, and OnItsSide decides whether the picture
 * must be turned.
 */
#include "manage/export/pdf/ConvertImageToPdf.h"

#include "core/image/CRawImage.h"
#include "core/image/ImageFiles.h"
#include "core/image/ImageProcessors.h"
#include "core/image/JpegHeader.h"
#include "core/image/RewriteTiffFile.h"
#include "manage/export/files/ExportFileOps.h"
#include "manage/export/pdf/InvoicePageSizes.h"
#include "platform/pdf/PdfWriter.h"

#include <QFile>

namespace {

constexpr unsigned kSaveByExtension = 3;

bool IsWholeFifty(int dpi)
{
    // A zero or negative resolution does not count as whole, so such pictures get the form's
    // paper; for example, 300 passes, while 96 and 0 do not.
    return dpi > 0 && dpi % 50 == 0;
}

// The paper of the type's form, when the picture's resolution does not give the page its size.
std::optional<InvoicePageSize> FormPaper(int invoiceType, int xDpi, int yDpi)
{
    // Both axes must be whole; one odd axis is enough to use the form's paper.
    if (IsWholeFifty(xDpi) && IsWholeFifty(yDpi))
        return std::nullopt;
    return PageSizeOfType(invoiceType);
}

bool OnItsSide(const InvoicePageSize& form, int width, int height)
{
    // For example, a 1000×1400 picture is on its side for a landscape form, and a 1400×1000
    // picture is on its side for a portrait form.
    return form.landscape ? width < height : width > height;
}

} // namespace

std::optional<bool> TryAddJpegInvoicePage(PdfWriter& document, int invoiceType, const QString& picturePath)
{
    // j2k files are left to the decode path even when their header could be read.
    if (PathEndsWith(picturePath, "j2k"))
        return std::nullopt;
    const std::optional<JpegHeader> header = ReadJpegFileHeader(picturePath);
    if (!header)
        return std::nullopt;
    const std::optional<InvoicePageSize> form = FormPaper(invoiceType, header->xDpi, header->yDpi);
    // A picture that needs turning is refused here, so the full path can rotate it.
    if (form && OnItsSide(*form, header->width, header->height))
        return std::nullopt;
    // Without form paper, zero width and height are passed, so the page takes the picture's own
    // size.
    return document.AddJpegFilePage(picturePath, *header, form ? form->width : 0, form ? form->height : 0);
}

bool AddInvoicePicturePage(PdfWriter& document, int invoiceType, const QString& picturePath)
{
    if (const std::optional<bool> placed = TryAddJpegInvoicePage(document, invoiceType, picturePath))
        return *placed;
    RewriteTiffFile(picturePath);
    CRawImage picture;
    if (picture.Load(picturePath) != 0 || picture.IsEmpty())
        return document.AddImagePage(picturePath); // leaves the blank page
    const std::optional<InvoicePageSize> form = FormPaper(invoiceType, picture.GetXDpi(), picture.GetYDpi());
    // A failed turn or save falls back to a page for an empty path instead of the unturned
    // picture.
    if (form && OnItsSide(*form, picture.GetWidth(), picture.GetHeight()) &&
        (!RotateDib(&picture, nullptr, 1, 0) || !picture.Save(picturePath, kSaveByExtension)))
        return document.AddImagePage(QString());
    // The file's bytes as saved, so that JPEG data goes in without being encoded again.
    return document.AddDecodedPage(picture, ReadWholeFile(picturePath), form ? form->width : 0,
                                   form ? form->height : 0);
}

bool ConvertImageToPdf(int invoiceType, bool openAfter, const QString& source, const QString& target)
{
    PdfWriter document;
    if (!document.IsValid() || !AddInvoicePicturePage(document, invoiceType, source) ||
        !document.SaveToFile(target))
        return false;
    // The source is deleted only after the PDF is saved; after any failure it stays.
    QFile::remove(source);
    if (openAfter)
        OpenAfterExport(target);
    return true;
}
