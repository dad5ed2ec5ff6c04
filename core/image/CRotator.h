#pragma once

#include "core/image/CImageProcessor.h"

// Quarter turns (modes 1-3), or a small rotation that uses the angle as a slope: 1-bit pages
// move their black pixels, 8- and 24-bit pages are sheared twice onto a larger white canvas.
class CRotator : public CImageProcessor {
public:
    CRotator(CDib* source, double angle, int mode) : CImageProcessor(source), m_dAngle(angle), m_nMode(mode)
    {
    }
    using CImageProcessor::Process;
    int Process(CDib* output) override;

private:
    double m_dAngle;
    int m_nMode;
};
