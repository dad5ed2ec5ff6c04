#pragma once

#include <QRect>

// A rectangle the way the forms compute it: right and bottom lie just outside, so the width is
// right - left. Converts to a QRect of the same pixels.
struct GdiRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    // Strictly inside: a point on an edge is outside.
    bool containsStrictly(int x, int y) const { return left < x && x < right && top < y && y < bottom; }
    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
    static GdiRect fromQRect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

    bool operator==(const GdiRect&) const = default;
};
