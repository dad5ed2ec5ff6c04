/*
 * Implements CDibReaderWriter with Qt's image codecs, but data carrying a TIFF signature goes to a
 * separate TIFF codec whatever the file is called. Every reading method goes through Decode, which
 * loads the whole file into memory before decoding it. GetInfo and LoadThumbnail decode the full
 * picture into a temporary image. Save has Encode split the option word into its high and low
 * bytes, pick an encoder from those bytes and the path's ending, and then writes the encoded bytes
 * in one call.
 */
#include "core/image/CDibRWGdiPlus.h"

#include "core/image/CRawImage.h"
#include "core/image/DibQImage.h"
#include "core/image/ImageFiles.h"
#include "core/image/StatedResolution.h"
#include "core/image/TiffCodec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <mutex>

namespace {
constexpr unsigned kOptionQuality = 2;
constexpr unsigned kOptionCompression = 1;
constexpr unsigned kLowLzw = 2;
constexpr unsigned kLowGroup4 = 3;
constexpr unsigned kLowGroup3 = 9;

bool DecodeWithQt(const QByteArray& bytes, CDib& dib)
{
    // Scanned pages at 600 dpi exceed Qt's default 128 MB decoding limit.
    static std::once_flag raiseLimit;
    // call_once sets this process-wide limit a single time, even when several threads decode at
    // once; the argument is in megabytes.
    std::call_once(raiseLimit, [] { QImageReader::setAllocationLimit(1024); });
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!DibFromQImage(reader.read(), dib))
        return false;
    int xDpi = 0, yDpi = 0;
    // The dpi values are applied whether or not the file states them; the known flag tells later
    // code whether they came from the file.
    const bool stated = ReadStatedResolution(bytes, xDpi, yDpi);
    dib.SetDpi(xDpi, yDpi);
    dib.SetResolutionKnown(stated);
    return true;
}

bool Decode(const QString& path, CDib& dib)
{
    const QByteArray bytes = ReadWholeFile(path);
    if (bytes.isEmpty())
        return false;
    return HasTiffSignature(bytes) ? DecodeTiff(bytes, dib) : DecodeWithQt(bytes, dib);
}

QByteArray EncodeWithQt(const QImage& picture, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    return writer.write(picture) ? bytes : QByteArray();
}

QByteArray EncodeJpeg(const CDib& dib, int quality)
{
    QImage picture = DibToQImageView(dib);
    if (dib.GetBitsPerPixel() == 1)
        picture = picture.convertToFormat(QImage::Format_Grayscale8);
    return EncodeWithQt(picture, "jpeg", quality);
}

TiffCompression CompressionFor(const CDib& dib, unsigned high, unsigned low)
{
    // Only high byte 1 selects compression. For example, option 0x01000003 gives CCITT group 4 on
    // a 1-bit image but no compression on an 8-bit one, where only low byte 2 means LZW.
    if (high != kOptionCompression)
        return TiffCompression::None;
    if (dib.GetBitsPerPixel() == 1) {
        if (low == kLowGroup4)
            return TiffCompression::CcittGroup4;
        if (low == kLowGroup3)
            return TiffCompression::CcittGroup3;
        return TiffCompression::None;
    }
    return low == kLowLzw ? TiffCompression::Lzw : TiffCompression::None;
}

QByteArray Encode(const CDib& dib, const QString& path, unsigned option)
{
    const unsigned high = (option >> 24) & 0xFF;
    const unsigned low = option & 0xFF;
    // A quality above 100 is clamped, so 0x020000C8 gives 100; every other high byte leaves -1,
    // Qt's default quality.
    const int quality = high == kOptionQuality ? static_cast<int>(std::min(low, 100u)) : -1;
    // A quality request forces JPEG for any image that is not 1-bit, whatever the path. A 1-bit
    // image falls through to the name tests, so it becomes JPEG only under a "jpg" name.
    if (high == kOptionQuality && dib.GetBitsPerPixel() != 1)
        return EncodeJpeg(dib, quality);
    if (PathEndsWith(path, "jpg"))
        return EncodeJpeg(dib, quality);
    if (PathEndsWith(path, "tif"))
        return EncodeTiff(dib, CompressionFor(dib, high, low));
    if (PathEndsWith(path, "bmp"))
        return EncodeWithQt(DibToQImageView(dib), "bmp", -1);
    // No caller writes GIF, and Qt has no GIF encoder: like every other name, nothing is written.
    return QByteArray();
}
} // namespace

int CDibRWGdiPlus::Probe(CDib*, const QString& path, int)
{
    CRawImage scratch;
    // The decode result is discarded, so the answer is 1 whether or not the file decoded.
    Decode(path, scratch);
    return 1;
}

int CDibRWGdiPlus::Load(CDib* image, const QString& path, int)
{
    if (!image)
        return 0;
    if (!Decode(path, *image)) {
        // Freeing leaves the image without pixels after a failed decode, whatever Decode had
        // written into it.
        image->Free();
        return 0;
    }
    return 1;
}

int CDibRWGdiPlus::Save(CDib* image, const QString& path, unsigned int option)
{
    if (!image || image->IsEmpty())
        return 0;
    return WriteWholeFile(path, Encode(*image, path, option)) ? 1 : 0;
}

int CDibRWGdiPlus::GetInfo(const QString& path, int* width, int* height, int* bitsPerPixel, int* xDpi,
                           int* yDpi)
{
    CRawImage info;
    if (!Decode(path, info))
        return 0;
    if (width)
        *width = info.GetWidth();
    if (height)
        *height = info.GetHeight();
    if (bitsPerPixel)
        *bitsPerPixel = info.GetBitsPerPixel();
    if (xDpi)
        *xDpi = info.GetXDpi();
    if (yDpi)
        *yDpi = info.GetYDpi();
    return 1;
}

int CDibRWGdiPlus::LoadThumbnail(CDib* image, const QString& path, int maxWidth, int maxHeight)
{
    CRawImage full;
    if (!image || !Decode(path, full) || full.GetWidth() == 0 || full.GetHeight() == 0)
        return 0;
    const double w = full.GetWidth(), h = full.GetHeight();
    int thumbWidth = maxWidth, thumbHeight = maxHeight;
    // Picks the tighter scale: for a 2480 x 3508 page in a 200 x 200 box, the height ratio 0.057
    // is below the width ratio 0.081, giving 141 x 200.
    if (maxHeight / h <= maxWidth / w)
        thumbWidth = static_cast<int>(w * maxHeight / h);
    else
        thumbHeight = static_cast<int>(h * maxWidth / w);
    // An extreme aspect ratio can truncate one side to zero, which fails rather than creating an
    // empty image.
    if (thumbWidth <= 0 || thumbHeight <= 0)
        return 0;
    // 1-bit pages keep their depth, so they are sampled rather than blended.
    const Qt::TransformationMode mode =
        full.GetBitsPerPixel() == 1 ? Qt::FastTransformation : Qt::SmoothTransformation;
    const QImage thumb = DibToQImageView(full).scaled(thumbWidth, thumbHeight, Qt::IgnoreAspectRatio, mode);
    return DibFromQImage(thumb, *image) ? 1 : 0;
}

int CDibRWGdiPlus::FromHBitmap(CDib* image, const QImage& bitmap)
{
    return image && DibFromQImage(bitmap, *image) ? 1 : 0;
}
