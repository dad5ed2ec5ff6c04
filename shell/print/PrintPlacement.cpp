/*
 * Computes where and at what size an item lands on the printed page, and draws images into that
 * place. Items are centred on the page. A picture's size follows its stated DPI, or 300 DPI when
 * that is unusable. An image whose orientation differs from its target rectangle is turned a
 * quarter before drawing.
 */
#include "shell/print/PrintPlacement.h"

#include <QPainter>
#include <QPrinter>
#include <QTransform>
#include <cmath>

namespace {

int StatedDpi(int dotsPerMeter)
{
    // 11811 dots per metre gives 299.9994, rounded to 300.
    return static_cast<int>(std::lround(dotsPerMeter * 0.0254));
}

} // namespace

QSize InchesToPrinterPixels(const QSizeF& inches, int dpiX, int dpiY)
{
    // Truncates toward zero: 8.27 in at 600 dpi gives 4962.
    return {static_cast<int>(inches.width() * dpiX), static_cast<int>(inches.height() * dpiY)};
}

QRect PrintItemRect(const QSize& pageSize, const QSize& size, bool landscapePaper)
{
    // On portrait paper the size is transposed: page 1000x1400 with size 1200x800 gives an
    // 800x1200 rect at (100, 100).
    const QSize placed = landscapePaper ? size : size.transposed();
    return {(pageSize.width() - placed.width()) / 2, (pageSize.height() - placed.height()) / 2,
            placed.width(), placed.height()};
}

QSize PicturePrintSize(const QImage& image, int printerDpiX, int printerDpiY)
{
    int dpiX = StatedDpi(image.dotsPerMeterX());
    int dpiY = StatedDpi(image.dotsPerMeterY());
    // A DPI that is not a multiple of 50 (for example 72) is treated as unreliable, and both axes
    // fall back to 300.
    if (dpiX <= 0 || dpiX % 50 != 0 || dpiY <= 0) {
        dpiX = 300;
        dpiY = 300;
    }
    // 64-bit product avoids overflow: 2480 px at 300 dpi on a 600 dpi printer gives 4960.
    return {static_cast<int>(static_cast<qint64>(image.width()) * printerDpiX / dpiX),
            static_cast<int>(static_cast<qint64>(image.height()) * printerDpiY / dpiY)};
}

void DrawPrintImage(QPainter& painter, const QImage& image, const QRect& rect)
{
    if (image.isNull())
        return;
    // A square rect falls to the second test, so a landscape image is turned.
    const bool turn =
        rect.width() > rect.height() ? image.width() < image.height() : image.width() > image.height();
    const QImage placed = turn ? image.transformed(QTransform().rotate(90)) : image;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, placed);
    painter.restore();
}

QSize PrintablePixels(const QPrinter& printer)
{
    // The printable area excludes the margins, in device pixels at the printer's resolution.
    return printer.pageLayout().paintRectPixels(printer.resolution()).size();
}

bool IsLandscapePaper(const QPrinter& printer)
{
    return printer.pageLayout().orientation() == QPageLayout::Landscape;
}
