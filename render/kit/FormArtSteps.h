#pragma once

#include "render/kit/FormGeometry.h"

class FormCanvas;
struct InvoiceRecord;

// The watermark over a form's frame, cut to the frame's aspect ratio. A missing watermark skips
// this step only. Returns whether it was drawn.
bool DrawWatermark(FormCanvas& canvas, const GdiRect& frame, CropOrder order = CropOrder::DivideFirst);

// The reversal stamp of every "state" item "3", "7" or "8", stretched over the frame.
void DrawReversalStamps(FormCanvas& canvas, const InvoiceRecord& record, const GdiRect& frame);
