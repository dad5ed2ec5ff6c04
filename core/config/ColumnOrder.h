#pragma once

#include "core/config/TitleFieldInfo.h"

#include <QList>
#include <QString>

// The position codes of the list columns: OrderIndex holds three digits per list number (1 to 4),
// and bit n-1 of bShow and bVisible belongs to list n. Every list keeps its own slice.

// The three-digit position of a column in list n, as a number (0 when the slice is missing).
int ColumnPosition(const TitleFieldInfo& column, int listNumber);
// Writes position as the three digits of list n; the other slices stay.
void SetColumnPosition(TitleFieldInfo& column, int listNumber, int position);

// Every column titled caption takes the given position in list n (a header dragged to a new
// place). Returns the number of columns changed.
int SaveColumnPosition(QList<TitleFieldInfo>& columns, const QString& caption, int listNumber, int position);

// Shows or hides every column titled caption in list n. A column shown again goes last
// (maxShownPosition + 1); a hidden one gets "999", and the shown columns behind it that take part
// in the numbering (bit n-1 of bVisible) move up one place. Returns the number of columns changed.
int ToggleColumnShown(QList<TitleFieldInfo>& columns, const QString& caption, int listNumber,
                      int maxShownPosition);

// The groups of a list's column menu: the columns offered in list n, grouped by CategoryID in
// order of first appearance (appended to groups already there).
void AddColumnMenuGroups(QList<QList<TitleFieldInfo>>& groups, const QList<TitleFieldInfo>& columns,
                         int listNumber);
// The caption of the column with running number k over all groups; empty when there is none.
QString ColumnMenuCaption(const QList<QList<TitleFieldInfo>>& groups, int k);
