#pragma once

#include "core/records/InvoiceRecord.h"
#include "render/kit/GoodsLines.h"
#include "render/pages/VirtualInvoiceExport.h"

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

// Virtual-invoice images as the management side saves them: the form's paper size, its goods
// lines, and the image written as a file. Safe on any thread (no widgets, no shared state).

// Paper size of an invoice type's form, in inches.
QSizeF VirtualPaperInches(int invoiceType);
// That size at 300 dpi, truncated to whole pixels.
QSize VirtualPaperPixels(int invoiceType);

// The goods lines of the first item keyed "invoiceLists" or "flights" (none when its value is
// empty). A cell without ":" gets an empty value.
GoodsLines VirtualGoodsLines(const InvoiceRecord& record);

// Image formats of SaveVirtualImage.
enum VirtualImageFormat { kVirtualJpeg = 1, kVirtualPng = 2, kVirtualBmp = 3 };

// Writes image to path at 300 dpi: JPEG (".jpg" appended unless the name ends in "jpg" in any
// case) with the given quality, PNG or BMP likewise; any other format writes nothing. Returns
// the path written, or the empty text when nothing was written.
QString SaveVirtualImage(const QImage& image, QString path, int format, int quality);

// Draws the record's virtual invoice at its paper size (300 dpi) and writes it as a JPEG of
// quality 80. caller picks the form table (the export engine draws type 8 as a field list, the
// reimbursement prints as a VAT form). Returns the path written, or the empty text.
QString ExportVirtualImage(const QString& path, const InvoiceRecord& record,
                           VirtualImageCaller caller = VirtualImageCaller::Details);

// The index of the first image writer MIME type equal to mime (exact case), else -1.
int GetEncoderClsid(const QString& mime);
