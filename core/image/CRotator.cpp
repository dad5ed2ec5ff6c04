/*
 * Turns images by two routes. 1-bit pages have each black pixel moved forward onto a same-sized
 * output; other depths get two successive shears on a canvas enlarged to hold the sheared page.
 * The angle argument is treated as a slope: atan gives the turn for 1-bit pages, and the shear
 * passes use it directly as the shift per row and per column. Precheck and QuarterTurnOrNothing
 * settle the trivial cases first.
 */
#include "core/image/CRotator.h"

#include "core/image/CDib.h"
#include "core/image/QuarterTurn.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {
constexpr uint8_t kFill = 0xFF;

int MoveBlackPixels(const CDib& source, CDib& output, double slope)
{
    const int w = source.GetWidth(), h = source.GetHeight();
    if (!output.Create(w, h, 1, source.GetXDpi()))
        return 0;
    output.SetDpi(source.GetXDpi(), source.GetXDpi());
    // Pixels are rotated forward about the integer centre. Black pixels that land outside the page
    // are dropped, and white pixels are never written.
    const double theta = std::atan(slope);
    const double c = std::cos(theta), s = std::sin(theta);
    const int cx = w / 2, cy = h / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!source.IsBlack(x, y))
                continue;
            const int tx = static_cast<int>(cx + (x - cx) * c + (y - cy) * s);
            const int ty = static_cast<int>(cy + (y - cy) * c - (x - cx) * s);
            if (tx >= 0 && tx < w && ty >= 0 && ty < h)
                output.SetBlack(tx, ty, true);
        }
    return 1;
}

// Resamples one line of pixels (a row or a column, reached through the accessor) in place:
// position i takes the pixel at trunc(i + shift + 0.5), or the fill beyond the line.
template <typename PixelAt>
void ShearLine(int length, int bytes, double shift, std::vector<uint8_t>& scratch, PixelAt pixelAt)
{
    // The line is copied out first because positions are overwritten in place while later
    // positions still need the original pixels.
    scratch.resize(static_cast<size_t>(length) * static_cast<size_t>(bytes));
    for (int i = 0; i < length; ++i)
        std::memcpy(&scratch[static_cast<size_t>(i * bytes)], pixelAt(i), static_cast<size_t>(bytes));
    for (int i = 0; i < length; ++i) {
        // Adding 0.5 before truncating rounds non-negative positions: a shift of 28.4 makes
        // position 0 take pixel 28.
        const int from = static_cast<int>(i + shift + 0.5);
        uint8_t* target = pixelAt(i);
        if (from >= 0 && from < length)
            std::memcpy(target, &scratch[static_cast<size_t>(from * bytes)], static_cast<size_t>(bytes));
        else
            std::memset(target, kFill, static_cast<size_t>(bytes));
    }
}

void ShearRows(CDib& canvas, int bytes, double base, double perRow, std::vector<uint8_t>& scratch)
{
    for (int y = 0; y < canvas.GetHeight(); ++y) {
        uint8_t* row = canvas.GetRow(y);
        ShearLine(canvas.GetWidth(), bytes, base + perRow * y, scratch,
                  [row, bytes](int x) { return row + x * bytes; });
    }
}

void ShearColumns(CDib& canvas, int bytes, double base, double perColumn, std::vector<uint8_t>& scratch)
{
    for (int x = 0; x < canvas.GetWidth(); ++x) {
        const int offset = x * bytes;
        ShearLine(canvas.GetHeight(), bytes, base + perColumn * x, scratch,
                  [&canvas, offset](int y) { return canvas.GetRow(y) + offset; });
    }
}

int ShearRotate(const CDib& source, CDib& output, double a)
{
    const int w = source.GetWidth(), h = source.GetHeight();
    const double b = std::fabs(a);
    // The canvas grows by each pass's largest shift. A 1000 x 1400 image with a = 0.02 gains 28
    // columns on the left and 20 rows on top, for 1028 x 1420 in all.
    const int left = static_cast<int>(h * b), top = static_cast<int>(w * b);
    const int canvasW = w + left, canvasH = h + top;
    if (!output.Create(canvasW, canvasH, source.GetBitsPerPixel(), source.GetXDpi()))
        return 0;
    output.SetDpi(source.GetXDpi(), source.GetXDpi());
    std::memset(output.GetBits(), kFill, output.GetBufferSize());
    const int bytes = BytesPerPixel(source);
    for (int y = 0; y < h; ++y)
        std::memcpy(output.GetRow(y + top) + left * bytes, source.GetRow(y), static_cast<size_t>(w * bytes));
    std::vector<uint8_t> scratch;
    if (a > 0) {
        // For positive a, row shifts fall from about a * canvasH at the top to near zero at the
        // bottom; column shifts then rise from zero on the left. Negative a runs columns first,
        // then rows, with mirrored shifts.
        ShearRows(output, bytes, a * canvasH, -a, scratch);
        ShearColumns(output, bytes, 0.0, a, scratch);
    } else {
        ShearColumns(output, bytes, b * canvasW, -b, scratch);
        ShearRows(output, bytes, 0.0, b, scratch);
    }
    return 1;
}
} // namespace

int CRotator::Process(CDib* output)
{
    if (const auto settled = Precheck(output))
        return *settled;
    if (const auto settled = QuarterTurnOrNothing(*m_pSource, *output, m_nMode, m_dAngle))
        return *settled;
    if (m_pSource->GetBitsPerPixel() == 1)
        return MoveBlackPixels(*m_pSource, *output, m_dAngle);
    return ShearRotate(*m_pSource, *output, m_dAngle);
}
