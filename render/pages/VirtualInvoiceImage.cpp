/*
 * Turns an invoice record into an image file. The paper size comes from the form's inches at 300
 * dpi and the goods lines from the record's list field, and the rendered image is written through
 * FileReplacement. ExportVirtualImage runs these steps in that order, and SaveVirtualImage also
 * works on any image by itself.
 */
#include "render/pages/VirtualInvoiceImage.h"

#include "core/FileReplacement.h"
#include "core/FormPaper.h"

#include <QFile>
#include <QImageWriter>
#include <cmath>

namespace {

constexpr double kDpi = 300.0;

const char* WriterFormat(int format)
{
    switch (format) {
    case kVirtualJpeg:
        return "jpeg";
    case kVirtualPng:
        return "png";
    case kVirtualBmp:
        return "bmp";
    default:
        return nullptr;
    }
}

QString Extension(int format)
{
    return format == kVirtualJpeg  ? QStringLiteral("jpg")
           : format == kVirtualPng ? QStringLiteral("png")
                                   : QStringLiteral("bmp");
}

} // namespace

QSizeF VirtualPaperInches(int invoiceType)
{
    return FormPaperInches(invoiceType);
}

QSize VirtualPaperPixels(int invoiceType)
{
    const QSizeF inches = VirtualPaperInches(invoiceType);
    // Truncation, not rounding: 4.333 inches gives 1299.9 and becomes 1299 pixels.
    return {static_cast<int>(inches.width() * kDpi), static_cast<int>(inches.height() * kDpi)};
}

GoodsLines VirtualGoodsLines(const InvoiceRecord& record)
{
    for (const InvoiceFieldItem& item : record.fields) {
        // Whichever of the two names comes first in field order wins, and later list items are
        // ignored.
        if (item.CloudName != QLatin1String("invoiceLists") && item.CloudName != QLatin1String("flights"))
            continue;
        GoodsLines lines = SplitGoodsLines(item.value);
        for (GoodsLine& line : lines)
            for (InvoiceFieldItem& cell : line)
                if (cell.value == QLatin1String(" "))
                    cell.value.clear(); // the export draws a cell without ":" as empty
        return lines;
    }
    return {};
}

QString SaveVirtualImage(const QImage& image, QString path, int format, int quality)
{
    const char* writerFormat = WriterFormat(format);
    if (!writerFormat || path.isEmpty() || image.isNull())
        return {};
    const QString extension = Extension(format);
    // Only the last three characters are compared, so "a.JPG" is kept, while "a.jpeg" becomes
    // "a.jpeg.jpg".
    if (path.right(3).toLower() != extension)
        path += u'.' + extension;
    QImage stamped = image.convertToFormat(QImage::Format_RGB32);
    // 300 / 0.0254 is 11811.02, which rounds to 11811 dots per metre, so viewers read the file as
    // 300 dpi.
    const int dotsPerMeter = static_cast<int>(std::lround(kDpi / 0.0254));
    stamped.setDotsPerMeterX(dotsPerMeter);
    stamped.setDotsPerMeterY(dotsPerMeter);
    // The path is returned only when the writer's write() inside the callback reports success.
    const bool written = FileReplacement::WriteWith(path, [&](QFile& file) {
        QImageWriter writer(&file, writerFormat);
        if (format == kVirtualJpeg)
            writer.setQuality(quality);
        return writer.write(stamped);
    });
    return written ? path : QString();
}

QString ExportVirtualImage(const QString& path, const InvoiceRecord& record, VirtualImageCaller caller)
{
    const QImage image = RenderVirtualInvoiceImage(record, VirtualGoodsLines(record),
                                                   VirtualPaperPixels(record.invoiceType), caller);
    // This is always JPEG at quality 80, so a path not ending in "jpg" gets ".jpg" appended.
    return SaveVirtualImage(image, path, kVirtualJpeg, 80);
}

int GetEncoderClsid(const QString& mime)
{
    // The result is a position in QImageWriter's MIME list. The match is exact, so "Image/png"
    // does not find "image/png".
    const QList<QByteArray> types = QImageWriter::supportedMimeTypes();
    for (qsizetype i = 0; i < types.size(); ++i)
        if (QString::fromLatin1(types[i]) == mime)
            return static_cast<int>(i);
    return -1;
}
