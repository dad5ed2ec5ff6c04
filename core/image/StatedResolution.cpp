/*
 * Reads the stated resolution straight from header bytes. It dispatches on the signature to a JPEG
 * segment walker, a PNG chunk walker or fixed BMP offsets. Each of these hands the raw density and
 * a per-inch factor to Stated for rounding.
 */
#include "core/image/StatedResolution.h"

#include <QtEndian>
#include <cmath>

namespace {
constexpr double kCmPerInch = 2.54;
constexpr double kMetresPerInch = 0.0254;

const uchar* At(const QByteArray& bytes, qsizetype offset)
{
    return reinterpret_cast<const uchar*>(bytes.constData()) + offset;
}

bool Stated(double x, double y, double perInch, int& xDpi, int& yDpi)
{
    // Both values at zero or below mean no resolution is stated. One positive value is enough, and
    // the other may come out as 0 or below.
    if (x <= 0 && y <= 0)
        return false;
    // Example: 118 per centimetre times 2.54 is 299.72, which rounds to 300.
    xDpi = static_cast<int>(std::lround(x * perInch));
    yDpi = static_cast<int>(std::lround(y * perInch));
    return true;
}

bool FromJfif(const QByteArray& bytes, int& xDpi, int& yDpi)
{
    // Starts after the two start-of-image bytes. Each segment is FF, a marker byte, then a
    // big-endian length that counts itself but not the marker.
    qsizetype pos = 2;
    while (pos + 4 <= bytes.size() && static_cast<uchar>(bytes[pos]) == 0xFF) {
        const uchar marker = static_cast<uchar>(bytes[pos + 1]);
        const qsizetype length = qFromBigEndian<quint16>(At(bytes, pos + 2));
        // A length of at least 16 covers the units and both densities, which end at pos + 15.
        if (marker == 0xE0 && length >= 16 && pos + 2 + length <= bytes.size() &&
            bytes.mid(pos + 4, 5) == QByteArray("JFIF\0", 5)) {
            // Units 1 are per inch and 2 per centimetre. Anything else, such as 0 for an aspect
            // ratio only, reports none.
            const uchar units = static_cast<uchar>(bytes[pos + 11]);
            const double x = qFromBigEndian<quint16>(At(bytes, pos + 12));
            const double y = qFromBigEndian<quint16>(At(bytes, pos + 14));
            if (units == 1)
                return Stated(x, y, 1.0, xDpi, yDpi);
            if (units == 2)
                return Stated(x, y, kCmPerInch, xDpi, yDpi);
            return false;
        }
        // Walking stops at the start of scan, where picture data follows, or at a length too small
        // to advance.
        if (marker == 0xDA || length < 2)
            break;
        pos += 2 + length;
    }
    return false;
}

bool FromPng(const QByteArray& bytes, int& xDpi, int& yDpi)
{
    // Starts after the 8-byte signature. Each chunk is a 4-byte length, a 4-byte type, its data
    // and a 4-byte CRC, hence the step of 12 plus length.
    qsizetype pos = 8;
    while (pos + 8 <= bytes.size()) {
        const qsizetype length = qFromBigEndian<quint32>(At(bytes, pos));
        const QByteArray type = bytes.mid(pos + 4, 4);
        if (type == "pHYs" && length >= 9 && pos + 8 + 9 <= bytes.size()) {
            const double x = qFromBigEndian<quint32>(At(bytes, pos + 8));
            const double y = qFromBigEndian<quint32>(At(bytes, pos + 12));
            // Unit 1 means per metre; unit 0 states only the aspect ratio and reports none.
            return bytes[pos + 16] == 1 && Stated(x, y, kMetresPerInch, xDpi, yDpi);
        }
        // pHYs must come before the image data, so the walk stops at IDAT or IEND.
        if (type == "IDAT" || type == "IEND" || length < 0)
            break;
        pos += 12 + length;
    }
    return false;
}

bool FromBmp(const QByteArray& bytes, int& xDpi, int& yDpi)
{
    // Offset 14 holds the info header's size. Headers of 40 bytes or more carry pixels per metre
    // at offsets 38 and 42, and 46 bytes covers the second value.
    if (bytes.size() < 46 || qFromLittleEndian<quint32>(At(bytes, 14)) < 40)
        return false;
    const double x = qFromLittleEndian<qint32>(At(bytes, 38));
    const double y = qFromLittleEndian<qint32>(At(bytes, 42));
    return Stated(x, y, kMetresPerInch, xDpi, yDpi);
}
} // namespace

bool ReadStatedResolution(const QByteArray& bytes, int& xDpi, int& yDpi)
{
    // Only two signature bytes are checked here, fewer than HasJpegSignature checks.
    if (bytes.startsWith("\xFF\xD8"))
        return FromJfif(bytes, xDpi, yDpi);
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return FromPng(bytes, xDpi, yDpi);
    if (bytes.startsWith("BM"))
        return FromBmp(bytes, xDpi, yDpi);
    return false;
}
