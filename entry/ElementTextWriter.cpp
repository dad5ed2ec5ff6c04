/*
 * Stores each member as finished "key":value text in the order of the Add calls; Text joins the
 * members with commas inside braces. Each row of AddRows becomes one object with its cells in row
 * order.
 */
#include "entry/ElementTextWriter.h"

#include "core/JsonEscape.h"

void ElementTextWriter::AddText(const QString& key, const QString& value)
{
    m_members.append(JsonQuote(key) + u':' + JsonQuote(value));
}

void ElementTextWriter::AddRows(const QString& key, const QList<Row>& rows)
{
    QStringList objects;
    for (const Row& row : rows) {
        QStringList cells;
        for (const auto& [cellKey, text] : row)
            cells.append(JsonQuote(cellKey) + u':' + JsonQuote(text));
        objects.append(u'{' + cells.join(u',') + u'}');
    }
    m_members.append(JsonQuote(key) + QStringLiteral(":[") + objects.join(u',') + u']');
}

QString ElementTextWriter::Text() const
{
    return u'{' + m_members.join(u',') + u'}';
}
