#pragma once

#include "render/kit/FormFont.h"
#include "render/kit/GdiRect.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

class QPainter;

// The drawing operations of the forms on one painter, with the Windows drawing rules the forms
// rely on: a selected font, text colour and pen; texts in a box on one line and clipped to it,
// at a point by their top-left corner, or wrapped from the top showing only whole lines; fills
// and outlines with the edges of a right/bottom-exclusive rectangle. Text is measured on the
// painter's own device. Every operation is logged when a draw log is installed.
class FormCanvas {
public:
    explicit FormCanvas(QPainter& painter);

    QPainter& Painter() { return m_painter; }

    void SetFont(const FormFont& font);
    const FormFont& Font() const { return m_font; }
    void SetTextColor(const QColor& colour) { m_textColour = colour; }
    // A solid or dashed pen of any width for the lines and outlines that follow.
    void SetPen(const QColor& colour, int width = 1, bool dashed = false);

    int TextWidth(const QString& text) const;
    // The cell height of a line of text in the selected font.
    int TextHeight(const QString& text) const;

    // One line in the box, aligned by DT_ flags (TextAlign), clipped to the box.
    void TextInBox(const QString& text, const GdiRect& box, int align);
    // One line with its top-left corner at (x, y), not clipped.
    void TextAt(const QString& text, int x, int y);
    // Wrapped into the box's width from its top; only lines that fit whole are drawn. Returns
    // the number of lines the text needs (drawn or not).
    int TextWrapped(const QString& text, const GdiRect& box);
    // The number of lines a text wraps to in the given width.
    int WrappedLineCount(const QString& text, int width) const;

    void FillRect(const GdiRect& rect, const QColor& colour);
    // The rectangle's outline with the pen (its right and bottom lines just inside).
    void Outline(const GdiRect& rect);
    // The outline with the pen, the inside filled with `brush`.
    void Rectangle(const GdiRect& rect, const QColor& brush);
    void Line(int x1, int y1, int x2, int y2);
    void Polyline(const QList<QPoint>& points);
    // The source part of an image (premultiplied) stretched into target, alpha-blended.
    void Image(const QImage& image, const GdiRect& target, const QRect& source, const QString& name);

private:
    void LogText(const QString& op, const GdiRect& box, int align, const QString& text) const;
    void LogShape(const QString& op, const GdiRect& box, const QColor& colour) const;
    void LogImage(const GdiRect& target, const QString& name, const QRect& source) const;

    QPainter& m_painter;
    FormFont m_font;
    QFont m_qfont;
    QColor m_textColour = Qt::black;
    QColor m_penColour = Qt::black;
    int m_penWidth = 1;
    bool m_penDashed = false;
};
