#pragma once

#include "core/records/InvoiceFieldItem.h"

#include <QList>
#include <QString>

// A goods line of a VAT invoice: its cells with FieldName = the cell's name and value = its value.
using GoodsLine = QList<InvoiceFieldItem>;
using GoodsLines = QList<GoodsLine>;

// The goods lines of a flattened goods text: lines at "&&", cells at "&0_0&", a cell's name and
// value at ":" (pieces after the second dropped; a cell without ":" gets the value " "). Empty
// lines inside are kept; a closing "&&" adds none.
GoodsLines SplitGoodsLines(const QString& flatText);

// The value of cell `index` of a line, or nullptr when the line has no such cell.
const QString* GoodsCell(const GoodsLine& line, int index);
