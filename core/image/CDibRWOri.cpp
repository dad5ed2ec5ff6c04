/*
 * Routes each reader/writer call either to the JPEG 2000 codec or to CDibRWGdiPlus, creating a
 * fresh codec object for every call, so no state is kept between calls. Only Load and Save look at
 * the path, and only at its "j2k" ending.
 */
#include "core/image/CDibRWOri.h"

#include "core/image/CDib.h"
#include "core/image/CDibRWGdiPlus.h"
#include "core/image/CJ2kReaderWriter.h"
#include "core/image/ImageFiles.h"

namespace {
bool IsJ2kPath(const QString& path)
{
    return PathEndsWith(path, "j2k");
}
} // namespace

int CDibRWOri::Probe(CDib* image, const QString& path, int parameter)
{
    // The probe's own answer is ignored; this always answers 1.
    CDibRWGdiPlus().Probe(image, path, parameter);
    return 1;
}

int CDibRWOri::Load(CDib* image, const QString& path, int parameter)
{
    if (IsJ2kPath(path))
        return CJ2kReaderWriter().Read(image, path, parameter);
    return CDibRWGdiPlus().Load(image, path, parameter);
}

int CDibRWOri::Save(CDib* image, const QString& path, unsigned int option)
{
    if (!image || image->IsEmpty())
        return 0;
    const int depth = image->GetBitsPerPixel();
    // Depth is checked before the route is chosen, so any depth other than 1, 8 or 24 gets -1 on
    // either path. A 1-bit ".j2k" image passes here, but CJ2kReaderWriter::Write then answers 0.
    if (depth != 1 && depth != 8 && depth != 24)
        return -1;
    if (IsJ2kPath(path))
        return CJ2kReaderWriter().Write(image, path, option);
    return CDibRWGdiPlus().Save(image, path, option);
}

int CDibRWOri::GetInfo(const QString& path, int* width, int* height, int* bitsPerPixel, int* xDpi, int* yDpi)
{
    return CDibRWGdiPlus().GetInfo(path, width, height, bitsPerPixel, xDpi, yDpi);
}

int CDibRWOri::LoadThumbnail(CDib* image, const QString& path, int maxWidth, int maxHeight)
{
    return CDibRWGdiPlus().LoadThumbnail(image, path, maxWidth, maxHeight);
}

int CDibRWOri::GetFrameCount(const QString& path)
{
    return CDibRWGdiPlus().GetFrameCount(path);
}

int CDibRWOri::FromHBitmap(CDib* image, const QImage& bitmap)
{
    return CDibRWGdiPlus().FromHBitmap(image, bitmap);
}
