#include "render/image/LayeredLook.h"

#include <QWidget>

namespace {
constexpr int kOpacity = 150;
}

QImage LayeredImage(const QImage& painted)
{
    QImage out = painted.convertToFormat(QImage::Format_RGB32);
    QImage result(out.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(out.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = in[x] & 0xFFFFFF;
            if (p == 0xFFFFFF) {
                line[x] = 0;
                continue;
            }
            line[x] = qRgba(qRed(p) * kOpacity / 255, qGreen(p) * kOpacity / 255, qBlue(p) * kOpacity / 255,
                            kOpacity);
        }
    }
    return result;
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
