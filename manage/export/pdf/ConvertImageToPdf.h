#pragma once

#include <QString>
#include <optional>

class PdfWriter;

// Writes one invoice picture as a one-page PDF at target and deletes the picture. The page takes
// the picture's own size when its resolution is a multiple of 50 dpi both ways, else the paper of
// the type's form (the picture turned to the form's shape and saved back first). JPEG data goes
// in unchanged; another decodable picture is encoded as JPEG first. True when the PDF was
// written; otherwise the picture stays. openAfter hands the PDF to the desktop.
bool ConvertImageToPdf(int invoiceType, bool openAfter, const QString& source, const QString& target);

// Adds the picture to document as one page, sized and turned as ConvertImageToPdf does. False
// when it cannot be placed (a blank page then stands in its place).
bool AddInvoicePicturePage(PdfWriter& document, int invoiceType, const QString& picturePath);

// The same for a JPEG picture that can go in as it is (its page sized from its header, nothing to
// turn): the picture is read once and never decoded, and is not changed. Nothing, and no page
// added, when the picture needs AddInvoicePicturePage's full road.
std::optional<bool> TryAddJpegInvoicePage(PdfWriter& document, int invoiceType, const QString& picturePath);
