#pragma once

#include <QByteArray>
#include <QImage>

// Encodes a rendered page (32 bits a pixel) as a baseline JPEG, the colour channels read straight
// from the page's rows: no 24-bit copy, no conversion per pixel outside the codec. The file states
// dpi as its resolution. A null array when the page is of another format or cannot be encoded.
class PageJpegEncoder {
public:
    static QByteArray Encode(const QImage& page, int quality, int dpi);
};
