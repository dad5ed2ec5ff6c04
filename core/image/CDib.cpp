/*
 * Implements the raster image: a single zero-filled pixel buffer plus a table of row pointers into
 * it, sized by the stride rules of StrideFor. Loading and saving go through the owned
 * reader-writer, and Draw renders through a QImage view, or through a grey preview when a 1-bit
 * page is drawn at less than half its width.
 */
#include "core/image/CDib.h"
#include "core/image/FileResolution.h"

#include "core/image/CDibRWOri.h"
#include "core/image/DibQImage.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr int kMaxPreviewBox = 16;

// A 1-bit page drawn much smaller than itself: each drawn pixel shows how many black pixels
// its box of the page holds, so thin strokes stay visible instead of vanishing.
QImage GreyPreview(const CDib& dib, int drawWidth, int drawHeight)
{
    // The box side comes from the vertical ratio alone and is used in both directions, capped at
    // 16.
    const int box = std::clamp(dib.GetHeight() / drawHeight, 1, kMaxPreviewBox);
    // For example, a 3300-row page drawn 330 high gives box 10 and 101 levels; 50 black pixels in
    // a box give grey 255 - 12750/101 = 129.
    const int levels = std::min(box * box + 1, 256);
    QImage preview(drawWidth, drawHeight, QImage::Format_Indexed8);
    QList<QRgb> palette(levels);
    for (int i = 0; i < levels; ++i) {
        const int grey = 255 - (255 * i / levels);
        palette[i] = qRgb(grey, grey, grey);
    }
    preview.setColorTable(palette);
    for (int y = 0; y < drawHeight; ++y) {
        const int top = static_cast<int>(static_cast<int64_t>(dib.GetHeight()) * y / drawHeight);
        const int bottom = std::min(top + box, dib.GetHeight());
        uchar* out = preview.scanLine(y);
        for (int x = 0; x < drawWidth; ++x) {
            const int left = static_cast<int>(static_cast<int64_t>(dib.GetWidth()) * x / drawWidth);
            const int right = std::min(left + box, dib.GetWidth());
            int count = 0;
            for (int sy = top; sy < bottom; ++sy)
                for (int sx = left; sx < right; ++sx)
                    count += dib.IsBlack(sx, sy) ? 1 : 0;
            // Counts above the last palette index are capped so they never fall outside the color
            // table.
            out[x] = static_cast<uchar>(std::min(count, levels - 1));
        }
    }
    return preview;
}
} // namespace

CDib::CDib() : m_pReaderWriter(std::make_unique<CDibRWOri>()) {}

CDib::~CDib() = default;

int CDib::StrideFor(int width, int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1:
        // Rows are padded to 4 bytes; for width 100 that gives 16 bytes at 1 bit, 100 at 8 bits
        // and 300 at 24 bits, while width 101 at 24 bits gives 304.
        return (width + 31) / 32 * 4;
    case 8:
        return (width + 3) / 4 * 4;
    case 24:
        return (3 * width + 3) / 4 * 4;
    default:
        return 0;
    }
}

int CDib::Create(int width, int height, int bitsPerPixel, int dpi)
{
    if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24) {
        Free();
        return 0;
    }
    // Reuses the buffer but leaves the resolution unchanged, so the dpi argument is ignored on
    // this path.
    if (!IsEmpty() && width == m_nWidth && height == m_nHeight && bitsPerPixel == m_nBitsPerPixel) {
        std::fill(m_bits.begin(), m_bits.end(), uint8_t{0});
        return 1;
    }
    Free();
    if (!IsAcceptableSize(width, height))
        return 0;
    const int stride = StrideFor(width, bitsPerPixel);
    try {
        // Both vectors are allocated before the size fields are set, so a failed allocation leaves
        // an empty image with zero size.
        m_bits.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
        m_rows.resize(static_cast<size_t>(height));
    } catch (const std::bad_alloc&) {
        Free();
        return 0;
    }
    // The row pointers point into m_bits; anything that reallocates m_bits must rebuild them.
    for (int y = 0; y < height; ++y)
        m_rows[static_cast<size_t>(y)] = m_bits.data() + static_cast<size_t>(stride) * static_cast<size_t>(y);
    m_nWidth = width;
    m_nHeight = height;
    m_nBitsPerPixel = bitsPerPixel;
    m_nStride = stride;
    m_nRowLayout = 1;
    m_nXDpi = m_nYDpi = dpi;
    return 1;
}

void CDib::Free()
{
    // Swapping with temporaries releases the memory, which clear() would keep. Resolution and row
    // layout are left as they were.
    std::vector<uint8_t>().swap(m_bits);
    std::vector<uint8_t*>().swap(m_rows);
    m_nWidth = m_nHeight = m_nBitsPerPixel = m_nStride = 0;
}

int CDib::CopyFrom(const CDib& source)
{
    if (&source == this)
        return 1;
    if (source.IsEmpty()) {
        Free();
        return 0;
    }
    if (!Create(source.m_nWidth, source.m_nHeight, source.m_nBitsPerPixel, source.m_nXDpi))
        return 0;
    // Create gave this image the same width and depth, so the buffers have equal size and stride.
    std::memcpy(m_bits.data(), source.m_bits.data(), m_bits.size());
    // A copy takes the source's horizontal resolution for both directions, even into an image
    // that already had this size.
    SetDpi(source.m_nXDpi, source.m_nXDpi);
    m_bResolutionKnown = source.m_bResolutionKnown;
    return 1;
}

int CDib::Load(const QString& path)
{
    Free();
    const int read = m_pReaderWriter->Load(this, path, 0);
    SetSourcePath(path);
    NormalizeFileDpi(m_nXDpi, m_nYDpi);
    // The source path is recorded even when the read fails; the image is then left empty by the
    // Free above.
    return read == 1 && !IsEmpty() ? 0 : 1;
}

int CDib::Save(const QString& path, unsigned int option)
{
    return m_pReaderWriter->Save(this, path, option) == 1 ? 1 : 0;
}

int CDib::Draw(QPainter* painter, int x, int y, int width, int height, bool halftone) const
{
    if (IsEmpty() || !painter)
        return -1;
    if (width <= 0 || height <= 0)
        return 0;
    // A 1-bit image drawn at under half its width goes through the grey preview, which is drawn at
    // its own size and ignores halftone.
    if (m_nBitsPerPixel == 1 && width < m_nWidth / 2) {
        painter->drawImage(QPoint(x, y), GreyPreview(*this, width, height));
        return 0;
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, halftone);
    painter->drawImage(QRect(x, y, width, height), DibToQImageView(*this));
    painter->restore();
    return 0;
}

void CDib::SwapPixels(CDib& other) noexcept
{
    // Swapping vectors keeps their element buffers in place, so each image's row pointers still
    // match its own pixels.
    m_rows.swap(other.m_rows);
    m_bits.swap(other.m_bits);
    std::swap(m_nWidth, other.m_nWidth);
    std::swap(m_nHeight, other.m_nHeight);
    std::swap(m_nBitsPerPixel, other.m_nBitsPerPixel);
    std::swap(m_nStride, other.m_nStride);
    std::swap(m_nRowLayout, other.m_nRowLayout);
    std::swap(m_bResolutionKnown, other.m_bResolutionKnown);
    std::swap(m_nXDpi, other.m_nXDpi);
    std::swap(m_nYDpi, other.m_nYDpi);
}

void CDib::SetDpi(int xDpi, int yDpi)
{
    m_nXDpi = xDpi;
    m_nYDpi = yDpi;
}

bool CDib::IsBlack(int x, int y) const
{
    // For example, x = 10 reads byte 1 of the row with mask 0x20.
    return (GetRow(y)[x >> 3] & (0x80 >> (x & 7))) != 0;
}

void CDib::SetBlack(int x, int y, bool black)
{
    uint8_t& byte = GetRow(y)[x >> 3];
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    byte = black ? (byte | bit) : (byte & ~bit);
}

QImage CDib::ToQImage() const
{
    // copy() detaches the result from this image's buffer, so it stays valid after this image
    // changes or is freed.
    return DibToQImageView(*this).copy();
}

void CDib::SetSourcePath(const QString& path)
{
    // Only the first 255 characters of the path are kept.
    m_strSourcePath = path.left(255);
}
