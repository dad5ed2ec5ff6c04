#pragma once

#include "core/config/TitleFieldInfo.h"
#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QPoint>

class CListCtrlCl;

// The invoice list of a form as the employee's list and the print selection dialog both show it:
// the list columns of layout 3 and the rules that fill a row.

inline constexpr int kReimbListLayout = 3;
inline constexpr int kAttachmentRowType = 101;

// Sets the list's styles and metrics, removes every row and column and inserts the check-box
// column, the attachment-marker column and one column per shown column of layout 3. Returns the
// columns of layout 3; maxShownPosition gets the highest position among the shown ones.
QList<TitleFieldInfo> InitReimbList(CListCtrlCl& list, int& maxShownPosition);

// Writes a row: appended when insert is set (its index is the row count), else row is overwritten.
// The row's item data is the record's ID. Returns the row written.
int FillReimbRow(CListCtrlCl& list, const QList<TitleFieldInfo>& columns, const InvoiceRecord& record,
                 bool insert, int row);

// Every column but the check boxes takes the wider of its content and its heading.
void AutoSizeReimbColumns(CListCtrlCl& list);

// The header's check-all mark: on when there are rows and every row is checked.
void UpdateReimbHeaderCheck(CListCtrlCl& list);

// The row whose first cell (widened over the check-box column) holds pos, in the list's viewport
// coordinates; -1 when none.
int ReimbRowAtCheckCell(CListCtrlCl& list, const QPoint& pos);

// The text of one cell by its column key.
QString ReimbCellText(const InvoiceRecord& record, const QString& key, int row);
