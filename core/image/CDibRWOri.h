#pragma once

#include "core/image/CDibReaderWriter.h"

// The reader/writer every image owns: ".j2k" paths go to the JPEG 2000 codec, all others to
// CDibRWGdiPlus.
class CDibRWOri : public CDibReaderWriter {
public:
    int Probe(CDib* image, const QString& path, int parameter) override;
    int Load(CDib* image, const QString& path, int parameter) override;
    // 1 written, 0 not written (also for an image without pixels), -1 for an unsupported depth.
    int Save(CDib* image, const QString& path, unsigned int option) override;
    int GetInfo(const QString& path, int* width, int* height, int* bitsPerPixel, int* xDpi,
                int* yDpi) override;
    int LoadThumbnail(CDib* image, const QString& path, int maxWidth, int maxHeight) override;
    int GetFrameCount(const QString& path) override;
    int FromHBitmap(CDib* image, const QImage& bitmap) override;
};
