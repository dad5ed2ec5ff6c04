/*
 * Turns fractional positions into whole pixels, truncating toward zero through Trunc (-2.7 gives
 * -2). Covers margins, fractional points in a frame, aspect-fitting a rectangle and cropping a
 * watermark image.
 */
#include "render/kit/FormGeometry.h"

#include <cmath>

int Trunc(double value)
{
    return static_cast<int>(std::trunc(value));
}

GdiRect ApplyMarginRule(const GdiRect& given, const MarginRule& rule)
{
    GdiRect frame = given;
    // Right is measured from the new left and top from the new bottom. Example: {0,0,100,100} with
    // left and right 0.1 gives left = 10 and right = trunc(100 - 0.1 x 90) = 91.
    frame.left = Trunc(given.left + rule.left * (given.right - given.left));
    frame.bottom = Trunc(given.bottom - rule.bottom * (given.bottom - given.top));
    frame.right = Trunc(given.right - rule.right * (given.right - frame.left));
    frame.top = Trunc(given.top + rule.top * (frame.bottom - given.top));
    return frame;
}

int FracX(const GdiRect& frame, double fraction)
{
    return Trunc(frame.left + fraction * frame.width());
}

int FracY(const GdiRect& frame, double fraction)
{
    return Trunc(frame.top + fraction * frame.height());
}

GdiRect FitAspect(const GdiRect& r, double width, double height)
{
    GdiRect fitted = r;
    const double w = r.width();
    const double h = r.height();
    // Example: a 200x100 rectangle fitted to 1:1 gives 2 > 1, so cut = 50 and the result runs from
    // left 50 to right 150. Equal ratios trim the height, by zero.
    if (w / width > h / height) {
        const int cut = Trunc(0.5 * static_cast<float>(w - h * width / height));
        fitted.left += cut;
        fitted.right -= cut;
    } else {
        const int cut = Trunc(0.5 * static_cast<float>(h - w * height / width));
        fitted.top += cut;
        fitted.bottom -= cut;
    }
    return fitted;
}

QRect WatermarkSource(const QSize& image, const GdiRect& frame, CropOrder order)
{
    const double iw = image.width();
    const double ih = image.height();
    const double fw = frame.width();
    const double fh = frame.height();
    // Any non-positive size gives an empty QRect.
    if (iw <= 0 || ih <= 0 || fw <= 0 || fh <= 0)
        return {};
    if (order == CropOrder::DivideFirst) {
        const double r = iw / ih;
        // Example: a 100x50 image in a 200x200 frame gives r = 2. Since 200 > 100, the result is
        // the width trunc(50 / 200 x 200) = 50 at full height 50.
        if (fh > fw / r)
            return QRect(0, 0, Trunc(ih / fh * fw), image.height());
        return QRect(0, 0, image.width(), Trunc(iw / fw * fh));
    }
    if (fh > fw * ih / iw)
        return QRect(0, 0, Trunc(ih * fw / fh), image.height());
    return QRect(0, 0, image.width(), Trunc(iw * fh / fw));
}
