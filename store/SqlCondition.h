#pragma once

#include "store/PreparedStatement.h"

#include <QString>
#include <vector>

// A WHERE condition whose every value is bound: the text holds only "?" marks and fixed column
// names, the values go with it.
class SqlCondition {
public:
    QString text = QStringLiteral("1=1");
    std::vector<SqlValue> values;

    // Appends clause (with its "?" marks) and the values for them.
    void Append(const QString& clause, std::initializer_list<SqlValue> clauseValues = {});
    // " AND column LIKE ?" matching value anywhere, with "%" and "_" of value taken literally.
    void AppendContains(const char* column, const QString& value);
    // " AND column IN (?, ...)" over the integers of a comma-separated list; no integer matches nothing.
    void AppendIntList(const char* column, const QString& list);
    // Binds the values from parameter number first on.
    void Bind(PreparedStatement& stmt, int first = 1) const;
};

// A LIKE pattern that matches text anywhere, using "\" as the escape character.
QString LikeContainsPattern(const QString& text);
