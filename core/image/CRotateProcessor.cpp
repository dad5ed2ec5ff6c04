/*
 * Rotates a CDib by an arbitrary angle through inverse mapping. Each output pixel is traced back
 * into the source and either copied from the nearest pixel or blended bilinearly from its four
 * neighbours. Process first lets Precheck and QuarterTurnOrNothing settle the trivial cases. It
 * then sizes the output, fills it with the background and runs a Rotation over every output pixel;
 * pixels that map outside the source keep the fill.
 */
#include "core/image/CRotateProcessor.h"

#include "core/image/CDib.h"
#include "core/image/QuarterTurn.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr int kOutputDpi = 300;
constexpr double kBlackThreshold = 0.3;

// Where output pixel (x, y) samples the source: the whole pixel and the fractions towards the
// right and lower neighbours.
struct Sample {
    int x0, y0, x1, y1;
    double fx, fy;
};

class Rotation {
public:
    // Each image turns about its own centre: the output's is a fractional midpoint, while the
    // source's is rounded down by integer division.
    Rotation(const CDib& source, CDib& output, double angle, bool interpolate)
        : m_src(source), m_out(output), m_c(std::cos(angle)), m_s(std::sin(angle)),
          m_interpolate(interpolate), m_halfW((output.GetWidth() - 1) / 2.0),
          m_halfH((output.GetHeight() - 1) / 2.0), m_srcCx((source.GetWidth() - 1) / 2),
          m_srcCy((source.GetHeight() - 1) / 2)
    {
    }

    void Run()
    {
        for (int y = 0; y < m_out.GetHeight(); ++y)
            for (int x = 0; x < m_out.GetWidth(); ++x) {
                Sample s;
                if (Locate(x, y, s))
                    Write(x, y, s);
            }
    }

private:
    bool Locate(int x, int y, Sample& s) const
    {
        const double dx = x - m_halfW, dy = y - m_halfH;
        // Inverse rotation by the angle; the added 0.5 makes the truncation below round to the
        // nearest source pixel for non-negative coordinates.
        const double sx = dx * m_c + dy * m_s + m_srcCx + 0.5;
        const double sy = dy * m_c - dx * m_s + m_srcCy + 0.5;
        s.x0 = static_cast<int>(sx);
        s.y0 = static_cast<int>(sy);
        if (s.x0 < 0 || s.y0 < 0 || s.x0 >= m_src.GetWidth() || s.y0 >= m_src.GetHeight())
            return false;
        s.fx = sx - s.x0;
        s.fy = sy - s.y0;
        // Neighbours are clamped at the last column and row, so edge pixels blend with themselves.
        s.x1 = std::min(s.x0 + 1, m_src.GetWidth() - 1);
        s.y1 = std::min(s.y0 + 1, m_src.GetHeight() - 1);
        return true;
    }

    double Blend(double p00, double p10, double p01, double p11, const Sample& s) const
    {
        // Bilinear weights: at fx = fy = 0.5, each of the four pixels contributes a quarter.
        return (1 - s.fy) * (p10 * s.fx + p00 * (1 - s.fx)) + (p01 * (1 - s.fx) + p11 * s.fx) * s.fy;
    }

    void Write(int x, int y, const Sample& s)
    {
        if (m_src.GetBitsPerPixel() == 1) {
            bool black = m_src.IsBlack(s.x0, s.y0);
            // Black counts as 1. At the centre point, one black neighbour out of four gives 0.25
            // and stays white, while two give 0.5 and turn black.
            if (m_interpolate)
                black = Blend(m_src.IsBlack(s.x0, s.y0), m_src.IsBlack(s.x1, s.y0), m_src.IsBlack(s.x0, s.y1),
                              m_src.IsBlack(s.x1, s.y1), s) > kBlackThreshold;
            m_out.SetBlack(x, y, black);
            return;
        }
        const int bytes = BytesPerPixel(m_src);
        uint8_t* target = m_out.GetRow(y) + x * bytes;
        if (!m_interpolate) {
            std::memcpy(target, m_src.GetRow(s.y0) + s.x0 * bytes, static_cast<size_t>(bytes));
            return;
        }
        const uint8_t* r0 = m_src.GetRow(s.y0);
        const uint8_t* r1 = m_src.GetRow(s.y1);
        for (int k = 0; k < bytes; ++k) {
            const double v = Blend(r0[s.x0 * bytes + k], r0[s.x1 * bytes + k], r1[s.x0 * bytes + k],
                                   r1[s.x1 * bytes + k], s);
            target[k] = static_cast<uint8_t>(std::min(v, 255.0));
        }
    }

    const CDib& m_src;
    CDib& m_out;
    double m_c, m_s;
    bool m_interpolate;
    double m_halfW, m_halfH;
    int m_srcCx, m_srcCy;
};

void Fill(CDib& output, bool white)
{
    uint8_t value = white ? 0xFF : 0x00;
    // In 1-bit buffers the byte values are swapped: white is 0x00 there.
    if (output.GetBitsPerPixel() == 1)
        value = white ? 0x00 : 0xFF;
    std::memset(output.GetBits(), value, output.GetBufferSize());
}
} // namespace

int CRotateProcessor::Process(CDib* output)
{
    // Precheck reruns the in-place case through a temporary, so below this line the output never
    // aliases the source that the Rotation reads.
    if (const auto settled = Precheck(output))
        return *settled;
    if (const auto settled = QuarterTurnOrNothing(*m_pSource, *output, m_nMode, m_dAngle))
        return *settled;
    const int w = m_pSource->GetWidth(), h = m_pSource->GetHeight();
    int outW = w, outH = h;
    if (!m_bKeepSize) {
        const double c = std::fabs(std::cos(m_dAngle)), s = std::fabs(std::sin(m_dAngle));
        // A grown canvas spans the rotated bounding box. A 1001 x 2001 page at 0.1 rad gives 995.0
        // + 199.7 + 0.5, truncated to 1195 wide, and 99.8 + 1990.0 + 0.5, truncated to 2090 high.
        outW = static_cast<int>((w - 1) * c + (h - 1) * s + 0.5);
        outH = static_cast<int>((w - 1) * s + (h - 1) * c + 0.5);
    }
    if (!output->Create(outW, outH, m_pSource->GetBitsPerPixel(), kOutputDpi))
        return 0;
    output->SetDpi(kOutputDpi, kOutputDpi);
    Fill(*output, m_bWhiteFill != 0);
    Rotation(*m_pSource, *output, m_dAngle, m_bInterpolate != 0).Run();
    return 1;
}
