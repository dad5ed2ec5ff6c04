/*
 * Records drawing steps in call order for later replay, together with the named editable cells. It
 * also supplies the alignment flags and the highlight colour that the layouts pass in.
 */
#include "expense/forms/ReimbDrawList.h"

#include "render/kit/TextAlign.h"

#include <QStringList>

void ReimbDrawList::Line(int x1, int y1, int x2, int y2, int penWidth)
{
    ReimbDrawOp op;
    op.kind = ReimbDrawOp::Kind::Line;
    op.box = {x1, y1, x2, y2};
    op.penWidth = penWidth;
    ops.append(op);
}

void ReimbDrawList::Text(const QString& text, const GdiRect& box, int align, const FormFont& font)
{
    ReimbDrawOp op;
    op.kind = ReimbDrawOp::Kind::Text;
    op.box = box;
    op.text = text;
    op.align = align;
    op.font = font;
    ops.append(op);
}

void ReimbDrawList::Fill(const GdiRect& box, const QColor& colour)
{
    ReimbDrawOp op;
    op.kind = ReimbDrawOp::Kind::Fill;
    op.box = box;
    op.colour = colour;
    ops.append(op);
}

void ReimbDrawList::Cell(const QString& name, const GdiRect& box)
{
    // The fill goes in before any text a layout draws into the cell, so that text paints over the
    // highlight. std::map::emplace leaves an existing name's rectangle untouched.
    Fill(box, ReimbCellColour());
    cells.emplace(name, box);
}

QStringList ReimbDrawList::Texts() const
{
    QStringList texts;
    for (const ReimbDrawOp& op : ops)
        if (op.kind == ReimbDrawOp::Kind::Text)
            texts.append(op.text);
    return texts;
}

const ReimbDrawOp* ReimbDrawList::FindText(const QString& text) const
{
    // Returns the first text op equal to text, or null. The pointer refers into ops and is only
    // good until ops changes.
    for (const ReimbDrawOp& op : ops)
        if (op.kind == ReimbDrawOp::Kind::Text && op.text == text)
            return &op;
    return nullptr;
}

namespace ReimbAlign {
int Centre()
{
    // Every alignment includes SingleLine, so a long text stays on one line instead of wrapping.
    return TextAlign::Center | TextAlign::VCenter | TextAlign::SingleLine;
}
int Left()
{
    return TextAlign::Left | TextAlign::VCenter | TextAlign::SingleLine;
}
int Right()
{
    return TextAlign::Right | TextAlign::VCenter | TextAlign::SingleLine;
}
int TopCentre()
{
    return TextAlign::Center | TextAlign::Top | TextAlign::SingleLine;
}
} // namespace ReimbAlign

QColor ReimbCellColour()
{
    return QColor(200, 255, 255);
}
