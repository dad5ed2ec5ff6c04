#pragma once

#include <QImage>

class CDib;

// Conversions between CDib and QImage.

// A QImage that shares the image's pixels (valid while the image is unchanged): Mono with
// white/black entries, Grayscale8 or BGR888, carrying the image's resolution.
QImage DibToQImageView(const CDib& dib);

// Fills dib from a decoded picture. 1-bit pictures stay 1-bit with black taken from their palette;
// grey ones (grey palettes included) become 8-bit; everything else 24-bit. The resolution is
// rounded to whole dots per inch. Answers false for
// a null picture or when the pixels cannot be allocated.
bool DibFromQImage(const QImage& picture, CDib& dib);

// Qt keeps dots per metre: 300 dpi is stored as 11811 and must read back as 300, not 299.
int DpiFromDotsPerMeter(int dotsPerMeter);
int DotsPerMeterFromDpi(int dpi);
