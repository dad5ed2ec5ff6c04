#pragma once

#include "core/image/CRawImage.h"

#include <cstdint>

namespace imagetest {

// An 8- or 24-bit image whose every byte differs from its neighbours', so any misplaced pixel shows.
inline CRawImage Numbered(int width, int height, int bitsPerPixel, int dpi = 300)
{
    CRawImage image;
    image.Create(width, height, bitsPerPixel, dpi);
    const int bytes = bitsPerPixel / 8;
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * bytes; ++i)
            image.GetRow(y)[i] = static_cast<uint8_t>((y * width * bytes + i) * 7 + 1);
    return image;
}

// A 1-bit image with a pattern that no turn maps onto itself.
inline CRawImage Pattern1(int width, int height, int dpi = 300)
{
    CRawImage image;
    image.Create(width, height, 1, dpi);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetBlack(x, y, (x * 3 + y * y) % 5 == 0 || x == width - 1);
    return image;
}

// True when both hold the same pixels (bytes beyond the width of a row are ignored).
inline bool SamePixels(const CDib& a, const CDib& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() ||
        a.GetBitsPerPixel() != b.GetBitsPerPixel())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            if (a.GetBitsPerPixel() == 1) {
                if (a.IsBlack(x, y) != b.IsBlack(x, y))
                    return false;
                continue;
            }
            const int bytes = a.GetBitsPerPixel() / 8;
            for (int k = 0; k < bytes; ++k)
                if (a.GetRow(y)[x * bytes + k] != b.GetRow(y)[x * bytes + k])
                    return false;
        }
    return true;
}

} // namespace imagetest
