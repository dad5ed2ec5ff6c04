#pragma once

#include "core/image/CDibReaderWriter.h"

// Reads every picture format Qt knows (TIFF through libtiff) and writes JPEG, TIFF and BMP.
//
// Save option word: high byte 2 = JPEG quality in the low byte (8- and 24-bit images are written
// as JPEG whatever the name says); high byte 1 with low byte 2 = LZW (8/24 bits), 3 = CCITT
// group 4 and 9 = CCITT group 3 (1 bit); anything else = no compression. The format follows the
// last three characters of the name: "jpg", "tif" or "bmp"; other names write nothing.
class CDibRWGdiPlus : public CDibReaderWriter {
public:
    int Probe(CDib* image, const QString& path, int parameter) override;
    int Load(CDib* image, const QString& path, int parameter) override;
    int Save(CDib* image, const QString& path, unsigned int option) override;
    int GetInfo(const QString& path, int* width, int* height, int* bitsPerPixel, int* xDpi,
                int* yDpi) override;
    int LoadThumbnail(CDib* image, const QString& path, int maxWidth, int maxHeight) override;
    int FromHBitmap(CDib* image, const QImage& bitmap) override;
};
