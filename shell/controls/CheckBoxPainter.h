#pragma once

#include <QRect>

class QPainter;

// Draws a classic square check box (white face, grey frame, dark tick) as big as fits in
// `rect`, at its left edge and vertically centred.
void DrawCheckBox(QPainter& painter, const QRect& rect, bool checked);

// The square that DrawCheckBox fills inside `rect`.
QRect CheckBoxSquare(const QRect& rect);
