#include "core/image/CImageProcessor.h"

#include "core/image/CRawImage.h"

int CImageProcessor::Process()
{
    if (!m_pSource)
        return 0;
    CRawImage result;
    const int done = Process(&result);
    // Some operations succeed without producing anything (a negligible angle): the source stays.
    if (done == 1 && !result.IsEmpty())
        m_pSource->SwapPixels(result);
    return done;
}

std::optional<int> CImageProcessor::Precheck(CDib* output)
{
    if (!m_pSource || m_pSource->IsEmpty() || !output)
        return 0;
    if (output == m_pSource)
        return Process();
    return std::nullopt;
}
