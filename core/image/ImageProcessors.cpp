/*
 * Thin wrappers that build a rotator or cropper on the source and run it. The result goes into the
 * given output, or, when output is null, comes from the processor's argument-free Process.
 */
#include "core/image/ImageProcessors.h"

#include "core/image/CCropper.h"
#include "core/image/CRotateProcessor.h"
#include "core/image/CRotator.h"

namespace {
int Run(CImageProcessor& processor, CDib* output)
{
    // A null output selects the in-place form; its answer is returned unchanged.
    return output ? processor.Process(output) : processor.Process();
}
} // namespace

int RotateDib(CDib* source, CDib* output, int mode, double angle)
{
    CRotator rotator(source, angle, mode);
    return Run(rotator, output);
}

int RotateDibEx(CDib* source, CDib* output, int mode, double angle, int interpolate, int keepSize,
                int whiteFill)
{
    CRotateProcessor rotator(source, angle, mode, interpolate, keepSize, whiteFill);
    return Run(rotator, output);
}

int CropDib(CDib* source, CDib* output, int left, int top, int right, int bottom)
{
    CCropper cropper(source, left, top, right, bottom);
    return Run(cropper, output);
}
