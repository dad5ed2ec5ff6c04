#pragma once

#include <QImage>

class QPainter;
class QWidget;

// The see-through look of the image pages and the floating popup: pure white (0xFFFFFF) is
// transparent, every other pixel is shown at opacity 150 of 255.
QImage LayeredImage(const QImage& painted);

// Sets a widget up to paint no background of its own, so whatever lies behind shows through.
void MakeSeeThrough(QWidget& widget);
