/*
 * Copies a clamped rectangle of the source into the output image, bit by bit for 1-bit images and
 * row by row for deeper ones.
 */
#include "core/image/CCropper.h"

#include "core/image/CDib.h"
#include "core/image/QuarterTurn.h"

#include <algorithm>
#include <cstring>

int CCropper::Process(CDib* output)
{
    if (const auto settled = Precheck(output))
        return *settled;
    m_nLeft = std::max(m_nLeft, 0);
    m_nTop = std::max(m_nTop, 0);
    m_nRight = std::min(m_nRight, m_pSource->GetWidth());
    m_nBottom = std::min(m_nBottom, m_pSource->GetHeight());
    // Clamping may leave an empty rectangle; when left equals right, Create refuses the zero
    // width, so Process answers 0 for that case too.
    if (m_nLeft > m_nRight || m_nTop > m_nBottom)
        return 0;
    const int depth = m_pSource->GetBitsPerPixel();
    const int width = m_nRight - m_nLeft, height = m_nBottom - m_nTop;
    if (!output->Create(width, height, depth, m_pSource->GetXDpi()))
        return 0;
    // Both directions take the source's horizontal resolution.
    output->SetDpi(m_pSource->GetXDpi(), m_pSource->GetXDpi());
    for (int y = 0; y < height; ++y) {
        if (depth == 1) {
            for (int x = 0; x < width; ++x)
                output->SetBlack(x, y, m_pSource->IsBlack(m_nLeft + x, m_nTop + y));
        } else {
            const int bytes = BytesPerPixel(*m_pSource);
            std::memcpy(output->GetRow(y), m_pSource->GetRow(m_nTop + y) + m_nLeft * bytes,
                        static_cast<size_t>(width * bytes));
        }
    }
    return 1;
}
