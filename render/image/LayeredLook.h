#pragma once

#include <QImage>

class QPainter;
class QWidget;

// The see-through look of the image pages and the floating popup: pure white (0xFFFFFF) is
// transparent, every other pixel is shown at opacity 150 of 255. An opaque picture no one else
// holds turns in place.
QImage LayeredImage(QImage painted);

// The same look for a window that cannot be see-through (no per-pixel alpha on many X displays,
// where transparent pixels show black): every pixel that is not pure white at opacity 150 over
// white, opaque. Pure white stays white; the caller masks it out.
QImage OverWhiteImage(const QImage& painted);

// Sets a widget up to paint no background of its own, so whatever lies behind shows through.
void MakeSeeThrough(QWidget& widget);
