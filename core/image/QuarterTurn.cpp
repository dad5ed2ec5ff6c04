/*
 * Turns images by quarter and half turns, moving each source pixel to the position Map computes.
 * QuarterTurnOrNothing is the shared first step of rotations: it either finishes the work itself
 * or leaves it to the caller.
 */
#include "core/image/QuarterTurn.h"

#include "core/image/CDib.h"

#include <cmath>
#include <cstring>

namespace {
struct Target {
    int x;
    int y;
};

Target Map(int mode, int x, int y, int width, int height)
{
    switch (mode) {
    case 1:
        // Example: with width 4 and height 3, source pixel (0,0) lands at (2,0), the top right of
        // the 3-wide output, which is a clockwise turn.
        return {height - 1 - y, x};
    case 2:
        return {width - 1 - x, height - 1 - y};
    default:
        // Every mode other than 1 and 2 maps as the anticlockwise turn.
        return {y, width - 1 - x};
    }
}
} // namespace

std::optional<int> QuarterTurnOrNothing(const CDib& source, CDib& output, int mode, double angle)
{
    constexpr double kNegligibleAngle = 1e-7;
    if (mode == 1 || mode == 2 || mode == 3)
        return QuarterTurn(source, output, mode);
    // A negligible angle answers 1 without writing the output.
    if (std::fabs(angle) < kNegligibleAngle)
        return 1;
    return std::nullopt;
}

int BytesPerPixel(const CDib& image)
{
    return image.GetBitsPerPixel() / 8;
}

int QuarterTurn(const CDib& source, CDib& output, int mode)
{
    const int w = source.GetWidth(), h = source.GetHeight();
    // Only the half turn keeps the width and height; the other modes swap them.
    const bool swapped = mode != 2;
    if (!output.Create(swapped ? h : w, swapped ? w : h, source.GetBitsPerPixel(), source.GetXDpi()))
        return 0;
    // Both directions take the source's horizontal dpi; the source's vertical dpi is not used.
    output.SetDpi(source.GetXDpi(), source.GetXDpi());
    const bool mono = source.GetBitsPerPixel() == 1;
    const int bytes = mono ? 0 : BytesPerPixel(source);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = source.GetRow(y);
        for (int x = 0; x < w; ++x) {
            const Target t = Map(mode, x, y, w, h);
            if (mono) {
                // Only black pixels are written. White pixels stay as Create left them.
                if (source.IsBlack(x, y))
                    output.SetBlack(t.x, t.y, true);
            } else {
                // Copies one whole pixel of bytes, 1 for 8-bit or 3 for 24-bit, to the turned
                // position.
                std::memcpy(output.GetRow(t.y) + t.x * bytes, row + x * bytes, static_cast<size_t>(bytes));
            }
        }
    }
    return 1;
}
