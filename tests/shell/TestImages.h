#pragma once

#include "support/Sandbox.h"

#include <QImage>
#include <QWidget>

namespace shelltest {

// Writes a solid PNG of the colour into a fresh folder and returns its path.
inline QString SolidPng(QColor color, int w = 16, int h = 16)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    const QString path = qvtest::MakeTempFolder(QStringLiteral("png")) + QStringLiteral("/solid.png");
    image.save(path);
    return path;
}

inline QImage Grab(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline bool Near(QRgb a, QColor b, int tolerance = 1)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

} // namespace shelltest
