#pragma once

#include "core/records/InvoiceRecord.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

class StandinState;

namespace qvtest {

// A white picture with a black frame, written as JPEG or PNG stating dpi.
QByteArray PictureBytes(const QSize& size, int dpi, const char* format = "JPG");
// A one-page PDF (A4) whose page is black.
QByteArray PdfBytes();
// Stores a file on the stand-in as its downloads serve it (scrambled).
void PutCloudFile(StandinState& state, const QString& name, const QByteArray& bytes);
// Adds an archive row for an id with the given picture, voucher and attachment ids.
void AddArchiveRow(StandinState& state, int id, const QString& imgPath, const QString& origFileName = {},
                   int inputType = 1);
// A cloud record as the management list hands it over.
InvoiceRecord CloudRecord(int id, int invoiceType, int collectionType, const QString& imgPath);

// The pages of a PDF rendered at dpi, and the box of the non-white pixels of a page.
QList<QImage> RenderPdf(const QString& path, int dpi);
QRect InkBox(const QImage& page);
// The media boxes of a PDF's pages, in page order.
QList<QSizeF> PdfPageSizes(const QString& path);
// The names of the files in a folder, hidden ones too, sorted.
QStringList FilesIn(const QString& folder);
// The text Poppler reads on a page (from 0) of a PDF.
QString PdfPageText(const QString& path, int page);

} // namespace qvtest
