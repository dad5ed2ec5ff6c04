/*
 * Decodes and encodes TIFF in memory through libtiff's client interface, using a MemoryStream as
 * the handle and silencing its messages. Decoding opens the stream and checks that the RGBA reader
 * supports the file. It then reads the whole image as top-left RGBA, picks a depth from the tags,
 * reduces each pixel to that depth and finally reads the resolution. Encoding sets tags from the
 * dib's depth, writes the rows through a scratch buffer and writes the directory. It closes the
 * TIFF before taking the stream's bytes. TiffPtr closes the TIFF on every early return.
 */
#include "core/image/TiffCodec.h"

#include "core/image/CDib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <tiffio.h>
#include <vector>

namespace {
// A seekable in-memory stream for libtiff's client interface.
struct MemoryStream {
    QByteArray data;
    // The next byte to read or write. It may lie past the end of data after a seek.
    qint64 pos = 0;
};

MemoryStream& StreamOf(thandle_t handle)
{
    return *static_cast<MemoryStream*>(handle);
}

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size)
{
    MemoryStream& s = StreamOf(handle);
    // Example: 100 bytes, position 90 and a request for 32 read 10. A position at or past the end
    // reads 0.
    const qint64 n = std::clamp<qint64>(s.data.size() - s.pos, 0, size);
    std::memcpy(buffer, s.data.constData() + s.pos, static_cast<size_t>(n));
    s.pos += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size)
{
    MemoryStream& s = StreamOf(handle);
    const qint64 end = s.pos + size;
    // A write past the end grows the array so that it covers the written range.
    if (end > s.data.size())
        s.data.resize(end);
    std::memcpy(s.data.data() + s.pos, buffer, static_cast<size_t>(size));
    s.pos = end;
    return size;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    MemoryStream& s = StreamOf(handle);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = s.pos;
    else if (whence == SEEK_END)
        base = s.data.size();
    const qint64 target = base + static_cast<qint64>(offset);
    // A negative target is refused with -1 and the position is left unchanged; seeking past the
    // end is allowed.
    if (target < 0)
        return static_cast<toff_t>(-1);
    s.pos = target;
    return static_cast<toff_t>(target);
}

int CloseProc(thandle_t)
{
    // The stream belongs to the caller, so closing releases nothing.
    return 0;
}

toff_t SizeProc(thandle_t handle)
{
    return static_cast<toff_t>(StreamOf(handle).data.size());
}

int MapProc(thandle_t, void**, toff_t*)
{
    // Answering 0 means no mapping, so libtiff reads through ReadProc.
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff reports through handlers; a bad file is already answered by the failed call.
int QuietHandler(TIFF*, void*, const char*, const char*, va_list)
{
    // A non-zero answer marks the message as handled, so libtiff does not pass it on to its global
    // handlers.
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

TiffPtr OpenStream(MemoryStream& stream, const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, QuietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, QuietHandler, nullptr);
    TIFF* tif = TIFFClientOpenExt("memory", mode, &stream, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                  MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    // A failed open gives an empty TiffPtr, which callers test.
    return TiffPtr(tif);
}

bool IsGreyColourMap(TIFF* tif, uint16_t bitsPerSample)
{
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue))
        return false;
    // The map has 2 to the power of the bit depth entries, capped at 256; for example, 4-bit gives
    // 16.
    const int entries = 1 << std::min<int>(bitsPerSample, 8);
    for (int i = 0; i < entries; ++i)
        if (red[i] != green[i] || green[i] != blue[i])
            return false;
    return true;
}

int ChooseDepth(TIFF* tif)
{
    // These defaults stand when the tags are absent. Photometric stays minimum-is-white if the
    // file has none.
    uint16_t bitsPerSample = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    // Any image with more than one sample becomes 24-bit, grey plus alpha included.
    if (samples != 1)
        return 24;
    // Any 1-bit single-sample image stays 1-bit, whatever its photometric.
    if (bitsPerSample == 1)
        return 1;
    if (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK)
        return 8;
    if (photometric == PHOTOMETRIC_PALETTE && IsGreyColourMap(tif, bitsPerSample))
        return 8;
    return 24;
}

void ReadResolution(TIFF* tif, CDib& dib)
{
    float xRes = 0, yRes = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    const bool hasX = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xRes);
    const bool hasY = TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yRes);
    // A missing horizontal resolution or an unusable unit leaves the resolution at 0 and marks it
    // unknown.
    if (!hasX || (unit != RESUNIT_INCH && unit != RESUNIT_CENTIMETER)) {
        dib.SetDpi(0, 0);
        dib.SetResolutionKnown(false);
        return;
    }
    // A missing vertical resolution copies the horizontal one.
    if (!hasY)
        yRes = xRes;
    // Centimetre values are converted to inches; for example, 118 times 2.54 is 299.72, which
    // rounds to 300.
    const double factor = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    dib.SetDpi(static_cast<int>(std::lround(xRes * factor)), static_cast<int>(std::lround(yRes * factor)));
    // The resolution counts as known only if at least one value is positive.
    dib.SetResolutionKnown(xRes > 0 || yRes > 0);
}

// libtiff's RGBA reader applies the photometric interpretation, palette and orientation for
// every kind of TIFF; the pixels are then reduced to the chosen depth.
void StorePixel(CDib& dib, int x, int y, uint32_t abgr)
{
    const uint8_t r = static_cast<uint8_t>(TIFFGetR(abgr));
    const uint8_t g = static_cast<uint8_t>(TIFFGetG(abgr));
    const uint8_t b = static_cast<uint8_t>(TIFFGetB(abgr));
    uint8_t* row = dib.GetRow(y);
    switch (dib.GetBitsPerPixel()) {
    case 1:
        // Integer luma weights per thousand. Example: (100, 150, 50) gives 123650 / 1000 = 123,
        // which is below 128, so the pixel is black. Only black pixels are written.
        if ((r * 299 + g * 587 + b * 114) / 1000 < 128)
            dib.SetBlack(x, y, true);
        break;
    case 8:
        // Images of 8-bit depth come only from grey sources, whose RGBA pixels have equal
        // channels, so red alone holds the level.
        row[x] = r;
        break;
    default:
        // The dib stores 24-bit pixels as blue, green, red.
        row[3 * x] = b;
        row[3 * x + 1] = g;
        row[3 * x + 2] = r;
        break;
    }
}

void WriteRows(TIFF* tif, const CDib& dib, std::vector<uint8_t>& scratch, bool& ok)
{
    const int width = dib.GetWidth();
    for (int y = 0; y < dib.GetHeight() && ok; ++y) {
        const uint8_t* row = dib.GetRow(y);
        if (dib.GetBitsPerPixel() == 24) {
            for (int x = 0; x < width; ++x) {
                // TIFF RGB samples run red, green, blue, so each pixel is reordered from the dib's
                // blue-green-red.
                scratch[3 * x] = row[3 * x + 2];
                scratch[3 * x + 1] = row[3 * x + 1];
                scratch[3 * x + 2] = row[3 * x];
            }
        } else {
            // 1-bit and 8-bit rows are copied as they are. Under minimum-is-white a set bit still
            // reads as black.
            std::memcpy(scratch.data(), row, scratch.size());
        }
        // The first failed row clears ok, which ends the loop and later skips the directory.
        ok = TIFFWriteScanline(tif, scratch.data(), static_cast<uint32_t>(y), 0) >= 0;
    }
}

uint16_t CompressionTag(const CDib& dib, TiffCompression compression)
{
    if (dib.GetBitsPerPixel() == 1) {
        // CCITT compression is offered only for 1-bit images. Other depths take LZW or nothing.
        if (compression == TiffCompression::CcittGroup4)
            return COMPRESSION_CCITTFAX4;
        if (compression == TiffCompression::CcittGroup3)
            return COMPRESSION_CCITTFAX3;
        return COMPRESSION_NONE;
    }
    return compression == TiffCompression::Lzw ? COMPRESSION_LZW : COMPRESSION_NONE;
}
} // namespace

bool HasTiffSignature(const QByteArray& head)
{
    // Matches the little-endian (II) and big-endian (MM) headers with the magic number 42.
    return head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4));
}

bool DecodeTiff(const QByteArray& data, CDib& dib)
{
    MemoryStream stream{data, 0};
    // The m flag keeps libtiff from trying to map the stream.
    TiffPtr tif = OpenStream(stream, "rm");
    char message[1024] = {};
    if (!tif || !TIFFRGBAImageOK(tif.get(), message))
        return false;
    uint32_t width = 0, height = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    // The size is checked before the raster allocation so that huge stated dimensions are refused
    // early.
    if (!CDib::IsAcceptableSize(width, height))
        return false;
    std::vector<uint32_t> raster;
    try {
        // The product is taken in size_t. An allocation failure answers false instead of throwing.
        raster.resize(static_cast<size_t>(width) * height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Top-left orientation puts the picture's top row at raster index 0, matching the dib's rows.
    if (!TIFFReadRGBAImageOriented(tif.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
        return false;
    // A resolution of 0 is passed here; ReadResolution sets the real one afterwards.
    if (!dib.Create(static_cast<int>(width), static_cast<int>(height), ChooseDepth(tif.get()), 0))
        return false;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            StorePixel(dib, static_cast<int>(x), static_cast<int>(y),
                       raster[static_cast<size_t>(y) * width + x]);
    ReadResolution(tif.get(), dib);
    return true;
}

QByteArray EncodeTiff(const CDib& dib, TiffCompression compression)
{
    if (dib.IsEmpty())
        return {};
    const int bpp = dib.GetBitsPerPixel();
    MemoryStream stream;
    TiffPtr tif = OpenStream(stream, "w");
    if (!tif)
        return {};
    TIFF* t = tif.get();
    const bool colour = bpp == 24;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(dib.GetWidth()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(dib.GetHeight()));
    // Grey and colour both use 8 bits per sample; only 1-bit images use 1.
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bpp == 1 ? 1 : 8));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(colour ? 3 : 1));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Minimum-is-white for 1-bit images makes a set bit black, matching the dib.
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
                 bpp == 1 ? PHOTOMETRIC_MINISWHITE : (colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK));
    TIFFSetField(t, TIFFTAG_COMPRESSION, CompressionTag(dib, compression));
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(dib.GetXDpi()));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(dib.GetYDpi()));
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    const size_t rowBytes = bpp == 1 ? static_cast<size_t>(dib.GetWidth() + 7) / 8
                                     : static_cast<size_t>(dib.GetWidth()) * (colour ? 3 : 1);
    std::vector<uint8_t> scratch(rowBytes);
    bool ok = true;
    WriteRows(t, dib, scratch, ok);
    ok = ok && TIFFWriteDirectory(t);
    // Closing the TIFF finishes its writes to the stream before the bytes are taken.
    tif.reset();
    // Any failure gives an empty array, which WriteWholeFile refuses.
    return ok ? stream.data : QByteArray();
}
