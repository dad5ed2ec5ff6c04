/*
 * Paints a draw list in its stored order, so later steps cover earlier ones. Text is black, and
 * lines are black with the pen width stored in each line step.
 */
#include "expense/forms/ReimbDrawPainter.h"

#include "render/kit/FormCanvas.h"

#include <QPainter>

void PaintReimbDrawList(QPainter& painter, const ReimbDrawList& list)
{
    FormCanvas canvas(painter);
    canvas.SetTextColor(Qt::black);
    for (const ReimbDrawOp& op : list.ops) {
        switch (op.kind) {
        case ReimbDrawOp::Kind::Line:
            canvas.SetPen(Qt::black, op.penWidth);
            canvas.Line(op.box.left, op.box.top, op.box.right, op.box.bottom);
            break;
        case ReimbDrawOp::Kind::Text:
            canvas.SetFont(op.font);
            // Tabs become two spaces in a copy; the stored text stays as laid out.
            canvas.TextInBox(QString(op.text).replace(u'\t', QStringLiteral("  ")), op.box, op.align);
            break;
        case ReimbDrawOp::Kind::Fill:
            canvas.FillRect(op.box, op.colour);
            break;
        }
    }
}
