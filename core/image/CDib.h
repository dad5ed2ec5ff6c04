#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class CDibReaderWriter;
class QImage;
class QPainter;

// The program's in-memory raster image: 1, 8 or 24 bits per pixel, rows top-down and padded to
// 4 bytes. 1 bit: leftmost pixel in the high bit, a set bit is black. 8 bits: grey levels.
// 24 bits: blue, green, red.
class CDib {
public:
    CDib();
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;
    virtual ~CDib();

    // 1 on success. Same size and depth as now: keeps the buffer (cleared) and the resolution.
    // Depths other than 1, 8 and 24 and sizes that cannot be allocated answer 0.
    int Create(int width, int height, int bitsPerPixel, int dpi);
    void Free();
    // 1 on success; an empty source empties this image and answers 0.
    int CopyFrom(const CDib& source);
    // 0 when the file was read, 1 when it was not.
    int Load(const QString& path);
    // 1 when the file was written, 0 when it was not (see CDibRWOri::Save for the option word).
    int Save(const QString& path, unsigned int option);
    // 0 drawn, -1 for an image without pixels.
    int Draw(QPainter* painter, int x, int y, int width, int height, bool halftone) const;

    // Exchanges pixels, size, depth and resolution with another image (not the path).
    void SwapPixels(CDib& other) noexcept;

    bool IsEmpty() const { return m_rows.empty() || m_bits.empty(); }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetBitsPerPixel() const { return m_nBitsPerPixel; }
    int GetStride() const { return m_nStride; }
    int GetRowLayout() const { return m_nRowLayout; }
    uint8_t* GetBits() { return m_bits.data(); }
    const uint8_t* GetBits() const { return m_bits.data(); }
    uint8_t* GetRow(int y) { return m_rows[static_cast<size_t>(y)]; }
    const uint8_t* GetRow(int y) const { return m_rows[static_cast<size_t>(y)]; }
    size_t GetBufferSize() const { return m_bits.size(); }

    int GetXDpi() const { return m_nXDpi; }
    int GetYDpi() const { return m_nYDpi; }
    void SetDpi(int xDpi, int yDpi);
    bool HasResolution() const { return m_bResolutionKnown; }
    void SetResolutionKnown(bool known) { m_bResolutionKnown = known; }
    const QString& GetSourcePath() const { return m_strSourcePath; }

    CDibReaderWriter& GetReaderWriter() { return *m_pReaderWriter; }

    // Pixel helpers for 1-bit images.
    bool IsBlack(int x, int y) const;
    void SetBlack(int x, int y, bool black);

    // A QImage over a copy of the pixels (Mono, Grayscale8 or BGR888) with the resolution set;
    // a null image when this one is empty.
    QImage ToQImage() const;

    static int StrideFor(int width, int bitsPerPixel);
    // The largest image Create makes (about 270 megapixels, an A0 page at 600 dpi), so that a
    // damaged or hostile file cannot exhaust memory.
    static constexpr int64_t kMaxPixels = int64_t{1} << 28;
    static bool IsAcceptableSize(int64_t width, int64_t height)
    {
        return width > 0 && height > 0 && width * height <= kMaxPixels;
    }

protected:
    void SetSourcePath(const QString& path);

private:
    QString m_strSourcePath;
    std::vector<uint8_t*> m_rows;
    std::vector<uint8_t> m_bits;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBitsPerPixel = 0;
    int m_nStride = 0;
    int m_nRowLayout = 1;
    bool m_bResolutionKnown = false;
    int m_nXDpi = 300;
    int m_nYDpi = 300;
    std::unique_ptr<CDibReaderWriter> m_pReaderWriter;
};
