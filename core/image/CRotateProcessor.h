#pragma once

#include "core/image/CImageProcessor.h"

// Quarter turns (modes 1-3), or a rotation by any angle in radians about the centre, optionally
// bilinear, on the source's size or on a canvas grown to hold the turned page, with white or black
// where the page does not reach. The output is 300 dpi.
class CRotateProcessor : public CImageProcessor {
public:
    CRotateProcessor(CDib* source, double angle = 0, int mode = 0, int interpolate = 1, int keepSize = 1,
                     int whiteFill = 1)
        : CImageProcessor(source), m_dAngle(angle), m_nMode(mode), m_bInterpolate(interpolate),
          m_bKeepSize(keepSize), m_bWhiteFill(whiteFill)
    {
    }
    using CImageProcessor::Process;
    int Process(CDib* output) override;

private:
    double m_dAngle;
    int m_nMode;
    int m_bInterpolate;
    int m_bKeepSize;
    int m_bWhiteFill;
};
