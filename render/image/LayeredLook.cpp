#include "render/image/LayeredLook.h"

#include <QWidget>
#include <cstdint>

namespace {
constexpr int kOpacity = 150;
}

QImage LayeredImage(QImage painted)
{
    // In place and branch-free: a page repaints its whole client area at every drag step.
    painted.convertTo(QImage::Format_ARGB32_Premultiplied);
    constexpr uint32_t opacity = kOpacity;
    const auto fade = [](uint32_t channel) { return channel * opacity / 255; };
    for (int y = 0; y < painted.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(painted.scanLine(y));
        for (int x = 0; x < painted.width(); ++x) {
            const uint32_t p = line[x];
            const uint32_t faded = (opacity << 24) | (fade((p >> 16) & 0xFF) << 16) |
                                   (fade((p >> 8) & 0xFF) << 8) | fade(p & 0xFF);
            line[x] = (p & 0xFFFFFF) == 0xFFFFFF ? 0 : faded;
        }
    }
    return painted;
}

QImage OverWhiteImage(const QImage& painted)
{
    QImage out = painted.convertToFormat(QImage::Format_RGB32);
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
