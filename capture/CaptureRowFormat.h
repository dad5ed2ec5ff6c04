#pragma once

#include "core/config/SystemSettingInfo.h"
#include "core/config/TitleFieldInfo.h"
#include "core/records/InvoiceRecord.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>

// What one row of the capture list shows for a record: the texts by column, the row's text
// colour (none: the list's default) and the tool tip of the examine-state cell.
struct CaptureRowView {
    QMap<int, QString> cells;
    QColor color;
    QString tip;
    int stateColumn = -1; // the examine-state column, -1 when it is not shown
};

// The columns are the check column 0, the attachment mark 1 ("☄"), then one per shown field of
// `fields` in their order. rowNumber is the 1-based number of the row across pages.
CaptureRowView FormatCaptureRow(const InvoiceRecord& record, const QList<TitleFieldInfo>& fields,
                                int rowNumber, const SystemSettingInfo& settings);

// The goods summary of a flattened "invoiceLists" value: labelled cells, "," between cells, ";"
// after a row, cut with "......" at 150 characters.
QString SummarizeGoods(const QString& flatText);

// A recognised value as a cell shows it: longer than 64 characters, its first 250 and "...".
QString ShortenCellValue(const QString& value);

// The colours of the capture list.
inline const QColor kCaptureRed(250, 0, 0);
inline const QColor kCaptureOrange(237, 175, 31);
inline const QColor kCaptureBlack(0, 0, 0);
