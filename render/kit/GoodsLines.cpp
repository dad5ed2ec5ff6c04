/*
 * Turns a flattened goods text into lines of named cells, and gives bounds-checked access to the
 * value of one cell.
 */
#include "render/kit/GoodsLines.h"

#include "core/TextUtils.h"

GoodsLines SplitGoodsLines(const QString& flatText)
{
    GoodsLines lines;
    for (const QString& row : SplitString(QStringLiteral("&&"), flatText)) {
        GoodsLine line;
        for (const QString& cell : SplitString(QStringLiteral("&0_0&"), row)) {
            const QStringList parts = SplitString(QStringLiteral(":"), cell);
            InvoiceFieldItem item;
            item.FieldName = parts.value(0);
            item.value = parts.size() >= 2 ? parts.at(1) : QStringLiteral(" ");
            line.append(item);
        }
        lines.append(line);
    }
    return lines;
}

const QString* GoodsCell(const GoodsLine& line, int index)
{
    if (index < 0 || index >= line.size())
        return nullptr;
    // The pointer refers into the line's own storage, so it is only valid while that line exists
    // and is left unchanged.
    return &line.at(index).value;
}
