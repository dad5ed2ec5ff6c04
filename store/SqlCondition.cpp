/*
 * Builds a WHERE condition's text and its bound values side by side. Each append adds its "?"
 * marks and the matching values in the same order, so Bind can number them from first upward.
 */
#include "store/SqlCondition.h"

#include "store/IdList.h"

void SqlCondition::Append(const QString& clause, std::initializer_list<SqlValue> clauseValues)
{
    text += clause;
    values.insert(values.end(), clauseValues.begin(), clauseValues.end());
}

void SqlCondition::AppendContains(const char* column, const QString& value)
{
    // The ESCAPE '\' clause pairs with LikeContainsPattern, which puts a backslash before each
    // '%', '_' and backslash.
    Append(QStringLiteral(" AND %1 LIKE ? ESCAPE '\\'").arg(QLatin1String(column)),
           {LikeContainsPattern(value)});
}

void SqlCondition::AppendIntList(const char* column, const QString& list)
{
    const std::vector<int> ids = IdList::Parse(list);
    if (ids.empty()) {
        // An empty or non-numeric list appends " AND 0", which matches no row, rather than an
        // empty IN ().
        text += QStringLiteral(" AND 0");
        return;
    }
    text += QStringLiteral(" AND %1 IN (%2)").arg(QLatin1String(column), IdList::Placeholders(ids.size()));
    for (int id : ids)
        values.emplace_back(std::int64_t(id));
}

void SqlCondition::Bind(PreparedStatement& stmt, int first) const
{
    for (size_t i = 0; i < values.size(); ++i)
        stmt.BindValue(first + int(i), values[i]);
}

QString LikeContainsPattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('%');
    for (const QChar c : text) {
        // For example, "a_b" becomes "%a\_b%", so the underscore matches only itself.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    escaped += QLatin1Char('%');
    return escaped;
}
