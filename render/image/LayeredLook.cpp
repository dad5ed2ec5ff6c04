/*
 * Two renderings of one see-through look, plus widget setup for it. LayeredImage makes
 * premultiplied ARGB for a window with per-pixel alpha: pure white becomes fully transparent and
 * every other pixel gets alpha 150 with its channels scaled to match. OverWhiteImage gives the
 * opaque equivalent, each non-white pixel blended at 150 over white. MakeSeeThrough turns off the
 * widget's own background.
 */
#include "render/image/LayeredLook.h"

#include <QWidget>
#include <array>
#include <cstdint>

namespace {
constexpr int kOpacity = 150;
} // namespace

QImage LayeredImage(QImage painted)
{
    // In place, by a table: a page repaints its whole client area at every drag step.
    static const std::array<uint32_t, 256> kFaded = [] {
        std::array<uint32_t, 256> faded{};
        for (uint32_t channel = 0; channel < faded.size(); ++channel)
            faded[channel] = channel * kOpacity / 255;
        return faded;
    }();
    // Source alpha is ignored: the test looks only at the colour bits, and every non-white pixel
    // gets alpha 150.
    painted.convertTo(QImage::Format_ARGB32_Premultiplied);
    const int width = painted.width();
    const int height = painted.height();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(painted.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uint32_t p = line[x];
            line[x] = (p & 0xFFFFFF) == 0xFFFFFF ? 0
                                                 : uint32_t(kOpacity) << 24 | kFaded[(p >> 16) & 0xFF] << 16 |
                                                       kFaded[(p >> 8) & 0xFF] << 8 | kFaded[p & 0xFF];
        }
    }
    return painted;
}

QImage OverWhiteImage(const QImage& painted)
{
    QImage out = painted.convertToFormat(QImage::Format_RGB32);
    // Example: 0 gives 255 x 105 / 255 = 105, and 100 gives (15000 + 26775) / 255 = 163.
    const auto blend = [](int channel) { return (channel * kOpacity + 255 * (255 - kOpacity)) / 255; };
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x] & 0xFFFFFF;
            if (p != 0xFFFFFF)
                line[x] = qRgb(blend(qRed(p)), blend(qGreen(p)), blend(qBlue(p)));
        }
    }
    return out;
}

void MakeSeeThrough(QWidget& widget)
{
    widget.setAttribute(Qt::WA_NoSystemBackground);
    widget.setAttribute(Qt::WA_OpaquePaintEvent, false);
    widget.setAutoFillBackground(false);
}
