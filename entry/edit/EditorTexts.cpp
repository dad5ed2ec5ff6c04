/*
 * Converts between the flattened detail text and the row lists the editor keeps, and reads dates
 * out of dash-separated text. Both date readers strip spaces, split on "-" and take each piece's
 * integer before any dot; they differ in how they treat zero parts and impossible dates.
 */
#include "entry/edit/EditorTexts.h"

#include "core/TextUtils.h"

namespace {

// The integer the digits of a piece spell, up to its first dot.
int PieceNumber(const QString& piece)
{
    const QString digits = KeepDigitsAndDot(piece);
    // With no dot, left(-1) keeps the whole string. At most 9 digits are kept so the value fits an
    // int: "12.5" gives 12, and a piece with no digits gives 0.
    return digits.left(digits.indexOf(u'.')).left(9).toInt();
}

struct DateParts {
    int year = 0, month = 0, day = 0;
};

// Pieces past the third are ignored, so "2023-05-07-x" reads as 2023, 5, 7.
std::optional<DateParts> SplitDate(const QString& text)
{
    QString compact = text;
    compact.remove(u' ');
    const QStringList pieces = SplitString(QStringLiteral("-"), compact);
    if (pieces.size() < 3)
        return std::nullopt;
    return DateParts{PieceNumber(pieces[0]), PieceNumber(pieces[1]), PieceNumber(pieces[2])};
}

} // namespace

QStringList DetailRows(const QString& detailText)
{
    return SplitString(QStringLiteral("&&"), detailText);
}

QStringList DetailCells(const QString& rowText)
{
    return SplitString(QStringLiteral("&0_0&"), rowText);
}

std::optional<DetailCell> ParseDetailCell(const QString& cellText)
{
    if (cellText.isEmpty())
        return std::nullopt;
    const qsizetype colon = cellText.indexOf(u':');
    if (colon < 0)
        return DetailCell{cellText, QString()};
    return DetailCell{cellText.left(colon), cellText.mid(colon + 1)};
}

QList<DetailRow> ParseDetailText(const QString& detailText)
{
    QList<DetailRow> rows;
    for (const QString& row : DetailRows(detailText)) {
        DetailRow cells;
        for (const QString& cell : DetailCells(row))
            cells.append(ParseDetailCell(cell));
        rows.append(cells);
    }
    return rows;
}

QString FlattenDetailText(const QList<DetailRow>& rows)
{
    QStringList texts;
    for (const DetailRow& row : rows) {
        QStringList cells;
        for (const std::optional<DetailCell>& cell : row)
            cells.append(cell ? cell->key + u':' + cell->value : QString());
        texts.append(cells.join(QStringLiteral("&0_0&")));
    }
    return texts.join(QStringLiteral("&&"));
}

std::optional<QDate> FieldDateFromText(const QString& text)
{
    const std::optional<DateParts> parts = SplitDate(text);
    if (!parts || parts->year == 0 || parts->month == 0 || parts->day == 0)
        return std::nullopt;
    const QDate date(parts->year, parts->month, parts->day);
    // "2023-02-30" fails here and gives none, whereas LegDateFromText would give 1990-01-01.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDate> LegDateFromText(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QDate fallback(1990, 1, 1);
    const std::optional<DateParts> parts = SplitDate(text);
    if (!parts)
        return fallback;
    // "2023-00-15" gives 2023-01-15; a year of 0 is not replaced, and since QDate has no year 0,
    // "0-3-4" falls back.
    const QDate date(parts->year, parts->month == 0 ? 1 : parts->month, parts->day == 0 ? 1 : parts->day);
    return date.isValid() ? date : fallback;
}
