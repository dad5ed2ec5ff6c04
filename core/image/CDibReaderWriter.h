#pragma once

#include <QString>

class CDib;
class QImage;

// Reads and writes image files for a CDib.
class CDibReaderWriter {
public:
    virtual ~CDibReaderWriter() = default;

    // Opens the file with the decoder and discards it; answers 1.
    virtual int Probe(CDib* image, const QString& path, int parameter) = 0;
    // 1 read, 0 not read.
    virtual int Load(CDib* image, const QString& path, int parameter) = 0;
    // 1 written; 0 (or -1 for an unsupported depth) when nothing was written.
    virtual int Save(CDib* image, const QString& path, unsigned int option) = 0;
    // Size, depth (1, 8 or 24; left unchanged for other formats) and resolution of a file; answers 1.
    virtual int GetInfo(const QString& path, int* width, int* height, int* bitsPerPixel, int* xDpi,
                        int* yDpi) = 0;
    virtual int LoadThumbnail(CDib* /*image*/, const QString& /*path*/, int /*maxWidth*/, int /*maxHeight*/)
    {
        return 0;
    }
    virtual int GetFrameCount(const QString& /*path*/) { return 0; }
    // Takes the pixels of an in-memory bitmap; answers 1 when they were taken.
    virtual int FromHBitmap(CDib* image, const QImage& bitmap) = 0;
};
