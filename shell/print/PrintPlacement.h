#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QSizeF>

class QPainter;
class QPrinter;

// Placing one item on a printed sheet: paper forms at their real size, pictures at their own.

// A size in inches as printer pixels (inches x dots per inch, truncated).
QSize InchesToPrinterPixels(const QSizeF& inches, int dpiX, int dpiY);

// Where an item of size (printer pixels) lies on a page of pageSize: landscape paper keeps the
// item's width and height, any other orientation exchanges them, so that a landscape form runs
// along a portrait sheet's length. Centred, the halves truncated.
QRect PrintItemRect(const QSize& pageSize, const QSize& size, bool landscapePaper);

// The printed size of a picture: its pixels at its own resolution when the horizontal resolution
// is a multiple of 50 dpi, else as if it had 300 dpi.
QSize PicturePrintSize(const QImage& image, int printerDpiX, int printerDpiY);

// Draws image into rect with smooth scaling, turned an exact quarter turn first when the two
// shapes differ (one wider than high, the other not). A null image draws nothing.
void DrawPrintImage(QPainter& painter, const QImage& image, const QRect& rect);

// The printer's printable area in device pixels and whether its paper lies landscape.
QSize PrintablePixels(const QPrinter& printer);
bool IsLandscapePaper(const QPrinter& printer);
