/*
 * Handles comma-separated ID texts such as "12,13,20". Parse turns a text into integers ready for
 * binding, and Placeholders makes the matching "?" marks, so IDs never enter SQL as text. Pieces
 * splits without trimming. Contains, Remove and Add compare pieces after trimming and edit the
 * text as a string, leaving other pieces as written.
 */
#include "store/IdList.h"

#include <QStringList>
#include <algorithm>

namespace IdList {

std::vector<int> Parse(const QString& text)
{
    std::vector<int> ids;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    // Blanks around the numbers count for nothing, as they did inside SQL's IN ( ).
    while (pos < size) {
        while (pos < size && (text.at(pos) == QLatin1Char(',') || text.at(pos).isSpace()))
            ++pos;
        if (pos >= size)
            break;
        qsizetype end = pos;
        if (text.at(end) == QLatin1Char('-') || text.at(end) == QLatin1Char('+'))
            ++end;
        const qsizetype digitsStart = end;
        // Only ASCII digits count: isDigit accepts digits of other scripts, and such a digit ends
        // the number here.
        while (end < size && text.at(end).isDigit() && text.at(end).unicode() < 128)
            ++end;
        bool ok = false;
        // A sign with no digits, or a number beyond int's range, leaves ok false and stops
        // parsing. For example, "12, 13,+x" gives 12 and 13.
        const int id = end > digitsStart ? text.mid(pos, end - pos).toInt(&ok) : 0;
        if (!ok)
            break;
        ids.push_back(id);
        pos = end;
    }
    return ids;
}

QStringList Pieces(const QString& text)
{
    // split keeps empty pieces: "1,,2" gives "1", "", "2".
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
}

bool Contains(const QString& text, int id)
{
    const QString number = QString::number(id);
    const QStringList pieces = Pieces(text);
    return std::any_of(pieces.begin(), pieces.end(),
                       [&](const QString& piece) { return piece.trimmed() == number; });
}

QString Remove(const QString& text, int id)
{
    const QString number = QString::number(id);
    QStringList pieces = Pieces(text);
    pieces.removeIf([&](const QString& piece) { return piece.trimmed() == number; });
    return pieces.join(QLatin1Char(','));
}

QString Add(const QString& text, int id)
{
    if (Contains(text, id))
        return text;
    // For example, Add("3,5", 7) gives "3,5,7", while Add("3, 7", 7) returns "3, 7" unchanged.
    return text.isEmpty() ? QString::number(id) : text + QLatin1Char(',') + QString::number(id);
}

QString Placeholders(size_t count)
{
    QStringList marks;
    for (size_t i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

} // namespace IdList
