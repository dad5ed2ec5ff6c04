#pragma once

#include "render/kit/GdiRect.h"

#include <QRect>
#include <QSize>

// The geometry every form shares. All positions are computed in floating point and truncated
// toward zero once, when they become whole pixels.

int Trunc(double value);

// Fractions of a rectangle: the margin rule's four steps (left, bottom, then right from the new
// left and top from the new bottom), each truncated before the next uses it.
struct MarginRule {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

GdiRect ApplyMarginRule(const GdiRect& given, const MarginRule& rule);

// "x f" and "y f" of a frame: trunc(left + f x width), trunc(top + f x height).
int FracX(const GdiRect& frame, double fraction);
int FracY(const GdiRect& frame, double fraction);

// The largest rectangle of proportion width : height centred in r: the excess (held as a float)
// is halved and truncated off both sides of the longer axis (the height on a tie).
GdiRect FitAspect(const GdiRect& r, double width, double height);

// The part of an image that covers a frame at the image's own aspect ratio, cut at the right or
// at the bottom. The input side divides first (ih / H x W), the management side multiplies first
// (ih x W / H); both start at the image's top-left corner.
enum class CropOrder { DivideFirst, MultiplyFirst };
QRect WatermarkSource(const QSize& image, const GdiRect& frame, CropOrder order = CropOrder::DivideFirst);
