#pragma once

#include "core/image/CImageProcessor.h"

// Cuts a rectangle (right and bottom exclusive) out of an image; the rectangle is first clamped
// to the image.
class CCropper : public CImageProcessor {
public:
    CCropper(CDib* source, int left, int top, int right, int bottom)
        : CImageProcessor(source), m_nLeft(left), m_nTop(top), m_nRight(right), m_nBottom(bottom)
    {
    }
    using CImageProcessor::Process;
    int Process(CDib* output) override;

private:
    int m_nLeft, m_nTop, m_nRight, m_nBottom;
};
