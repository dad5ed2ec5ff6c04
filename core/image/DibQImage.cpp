/*
 * Converts pictures between Qt's QImage and the CDib image class. DibFromQImage sends the picture
 * through FillPixels, which picks a filler by pixel format. Each filler creates the dib at 300 dpi
 * and copies or translates its rows. The caller then replaces that resolution with the picture's
 * own, and frees the dib if anything fails. DibToQImageView goes the other way, wrapping the dib's
 * pixel buffer in a QImage whose format follows the dib's depth. The two dpi helpers round through
 * metres so that a value survives the round trip.
 */
#include "core/image/DibQImage.h"

#include "core/image/CDib.h"

#include <QColor>
#include <cmath>
#include <cstring>

namespace {
constexpr double kMetresPerInch = 0.0254;

bool IsDark(QRgb colour)
{
    // qGray is a weighted average of the three channels, so mid-grey 128 counts as light and 127
    // as dark.
    return qGray(colour) < 128;
}

// An empty palette counts as grey.
bool IsGreyPalette(const QList<QRgb>& palette)
{
    for (QRgb c : palette)
        if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c))
            return false;
    return true;
}

// Bits beyond the width in the last byte of a row are padding: keep them clear.
uint8_t LastByteMask(int width)
{
    const int used = width % 8;
    // Qt's Mono rows are most significant bit first. For example, width 10 gives used 2 and mask
    // 0xC0, which keeps the two leftmost bits of the last byte.
    return used == 0 ? 0xFF : static_cast<uint8_t>(0xFF << (8 - used));
}

bool FromMono(const QImage& picture, CDib& dib)
{
    // MonoLSB pictures are converted here so that every row read below has its leftmost pixel in
    // the top bit.
    const QImage mono =
        picture.format() == QImage::Format_Mono ? picture : picture.convertToFormat(QImage::Format_Mono);
    if (!dib.Create(mono.width(), mono.height(), 1, 300))
        return false;
    // Without a palette Qt reads index 0 as black.
    const bool zeroBlack = mono.colorCount() < 2 ? true : IsDark(mono.color(0));
    // With fewer than two colours, index 1 is never taken as black.
    const bool oneBlack = mono.colorCount() < 2 ? false : IsDark(mono.color(1));
    const int bytes = (mono.width() + 7) / 8;
    const uint8_t mask = LastByteMask(mono.width());
    for (int y = 0; y < mono.height(); ++y) {
        const uchar* in = mono.constScanLine(y);
        uint8_t* out = dib.GetRow(y);
        for (int i = 0; i < bytes; ++i) {
            // A set output bit means black. Bits whose index is black are set, from the raw byte
            // for index 1 and from its inverse for index 0. If both entries are dark every bit
            // ends up black; if neither is, every bit ends up white.
            const uint8_t ones = oneBlack ? in[i] : 0;
            const uint8_t zeros = zeroBlack ? static_cast<uint8_t>(~in[i]) : 0;
            out[i] = ones | zeros;
        }
        // Clears the padding bits beyond the width that the inversion for a black index 0 would
        // otherwise set.
        out[bytes - 1] &= mask;
    }
    return true;
}

bool FromGrey(const QImage& grey, CDib& dib)
{
    if (!dib.Create(grey.width(), grey.height(), 8, 300))
        return false;
    for (int y = 0; y < grey.height(); ++y)
        std::memcpy(dib.GetRow(y), grey.constScanLine(y), static_cast<size_t>(grey.width()));
    return true;
}

bool FromGreyPalette(const QImage& indexed, CDib& dib)
{
    if (!dib.Create(indexed.width(), indexed.height(), 8, 300))
        return false;
    const QList<QRgb> palette = indexed.colorTable();
    // Indices beyond a short palette read as level 0.
    uint8_t levels[256] = {};
    for (int i = 0; i < palette.size() && i < 256; ++i)
        levels[i] = static_cast<uint8_t>(qRed(palette[i]));
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* in = indexed.constScanLine(y);
        uint8_t* out = dib.GetRow(y);
        for (int x = 0; x < indexed.width(); ++x)
            out[x] = levels[in[x]];
    }
    return true;
}

// 32-bit pixels are blue, green, red and a fourth byte in memory: the first three are the
// image's own layout, which saves a full-size conversion of large rendered pages.
bool FromRgb32(const QImage& picture, CDib& dib)
{
    if (!dib.Create(picture.width(), picture.height(), 24, 300))
        return false;
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* in = picture.constScanLine(y);
        uint8_t* out = dib.GetRow(y);
        for (int x = 0; x < picture.width(); ++x)
            std::memcpy(out + 3 * x, in + 4 * x, 3);
    }
    return true;
}

bool FromColour(const QImage& picture, CDib& dib)
{
    // Only on little-endian machines does a 32-bit pixel lie in memory as blue, green, red, then
    // the fourth byte.
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN &&
        (picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32))
        return FromRgb32(picture, dib);
    // Every other format is converted to BGR888, whose rows match the dib's 24-bit layout byte for
    // byte.
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    if (bgr.isNull() || !dib.Create(bgr.width(), bgr.height(), 24, 300))
        return false;
    for (int y = 0; y < bgr.height(); ++y)
        std::memcpy(dib.GetRow(y), bgr.constScanLine(y), static_cast<size_t>(bgr.width()) * 3);
    return true;
}

bool FillPixels(const QImage& picture, CDib& dib)
{
    switch (picture.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return FromMono(picture, dib);
    case QImage::Format_Grayscale8:
        return FromGrey(picture, dib);
    case QImage::Format_Grayscale16:
        // 16-bit grey is reduced to 8 bits first and then copied as plain grey.
        return FromGrey(picture.convertToFormat(QImage::Format_Grayscale8), dib);
    case QImage::Format_Indexed8:
        // An indexed picture with any coloured entry becomes 24-bit.
        if (IsGreyPalette(picture.colorTable()))
            return FromGreyPalette(picture, dib);
        return FromColour(picture, dib);
    default:
        return FromColour(picture, dib);
    }
}
} // namespace

int DpiFromDotsPerMeter(int dotsPerMeter)
{
    // Example: 11811 dots per metre times 0.0254 is 299.9994, which rounds to 300.
    return static_cast<int>(std::lround(dotsPerMeter * kMetresPerInch));
}

int DotsPerMeterFromDpi(int dpi)
{
    // Example: 300 divided by 0.0254 is 11811.02, which rounds to 11811.
    return static_cast<int>(std::lround(dpi / kMetresPerInch));
}

bool DibFromQImage(const QImage& picture, CDib& dib)
{
    if (picture.isNull() || !FillPixels(picture, dib)) {
        // Freeing on failure means a caller never receives a half-filled dib.
        dib.Free();
        return false;
    }
    // Overrides the 300 dpi the fillers passed to Create.
    dib.SetDpi(DpiFromDotsPerMeter(picture.dotsPerMeterX()), DpiFromDotsPerMeter(picture.dotsPerMeterY()));
    dib.SetResolutionKnown(true);
    return true;
}

QImage DibToQImageView(const CDib& dib)
{
    // An empty dib gives a null QImage.
    if (dib.IsEmpty())
        return QImage();
    QImage::Format format = QImage::Format_BGR888;
    if (dib.GetBitsPerPixel() == 1)
        format = QImage::Format_Mono;
    else if (dib.GetBitsPerPixel() == 8)
        format = QImage::Format_Grayscale8;
    QImage view(dib.GetBits(), dib.GetWidth(), dib.GetHeight(), dib.GetStride(), format);
    if (format == QImage::Format_Mono)
        view.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    view.setDotsPerMeterX(DotsPerMeterFromDpi(dib.GetXDpi()));
    view.setDotsPerMeterY(DotsPerMeterFromDpi(dib.GetYDpi()));
    return view;
}
