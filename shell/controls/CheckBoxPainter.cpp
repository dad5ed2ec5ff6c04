/*
 * Fits a square into a rectangle and paints a check box in it: a framed white face, plus a tick
 * scaled to the side when checked, with the painter's state restored afterwards.
 */
#include "shell/controls/CheckBoxPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

QRect CheckBoxSquare(const QRect& rect)
{
    const int side = std::max(0, std::min(rect.width(), rect.height()));
    // Example: a 40×16 rect gives a 16-pixel square at its left edge; a 16×40 rect gives side 16,
    // placed 12 pixels down.
    return QRect(rect.left(), rect.top() + (rect.height() - side) / 2, side, side);
}

void DrawCheckBox(QPainter& painter, const QRect& rect, bool checked)
{
    const QRect box = CheckBoxSquare(rect);
    if (box.width() < 3)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(112, 112, 112));
    painter.setBrush(Qt::white);
    // Shrunk by one pixel because a one-pixel frame on the full rect would reach one pixel past
    // its right and bottom edges.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    if (checked) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        const qreal s = box.width();
        QPainterPath tick;
        tick.moveTo(box.left() + s * 0.22, box.top() + s * 0.52);
        tick.lineTo(box.left() + s * 0.42, box.top() + s * 0.72);
        tick.lineTo(box.left() + s * 0.78, box.top() + s * 0.28);
        // The pen grows with the box (side 16 gives 2); below side 12 it stays at the 1.5 floor.
        painter.setPen(QPen(Qt::black, std::max<qreal>(1.5, s / 8)));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
    painter.restore();
}
