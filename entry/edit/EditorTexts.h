#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Reading the texts the field editor shows: cells of flattened detail text and dates.

// One cell of a detail row: "key:value". The value is everything after the first ":", so a
// value that holds ":" itself (a time, "a:b") comes back whole.
struct DetailCell {
    QString key;
    QString value;
};

// The rows of a flattened detail text ("&&" between rows).
QStringList DetailRows(const QString& detailText);
// The cells of one row ("&0_0&" between cells).
QStringList DetailCells(const QString& rowText);
// A cell's key and value; none for the empty cell, which shows nothing.
std::optional<DetailCell> ParseDetailCell(const QString& cellText);

// The rows of a detail text, each a list of its cells (the empty cell as none). The editor keeps
// its rows this way, so a value holding a separator reads back as typed.
using DetailRow = QList<std::optional<DetailCell>>;
QList<DetailRow> ParseDetailText(const QString& detailText);
// The flattened text again: "key:value" cells, "&0_0&" between cells, "&&" between rows.
QString FlattenDetailText(const QList<DetailRow>& rows);

// The date of a field value: blanks removed, at least three "-" pieces whose digits give a
// non-zero year, month and day of a real date; none otherwise (the picker then shows a blank).
std::optional<QDate> FieldDateFromText(const QString& text);

// The date of a travel leg: none for the empty text (the picker shows a blank); otherwise the
// year, month and day of the three "-" pieces with a month or day of 0 read as 1, or
// 1990-01-01 when the text gives no date.
std::optional<QDate> LegDateFromText(const QString& text);
