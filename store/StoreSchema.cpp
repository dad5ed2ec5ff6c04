/*
 * Checks names against fixed lists before they reach SQL text. The lists are the three known
 * tables, the six columns an upgrade may add with their exact types, and a character test for
 * plain identifiers.
 */
#include "store/StoreSchema.h"

#include <array>

namespace StoreSchema {

bool IsKnownTable(const QString& table)
{
    return table == QLatin1String(kBaseTable) || table == QLatin1String(kInfoTable) ||
           table == QLatin1String(kVersionTable);
}

bool IsUpgradeColumn(const QString& table, const QString& column, const QString& type)
{
    struct Column {
        const char* table;
        const char* name;
        const char* type;
    };
    static constexpr std::array<Column, 6> kColumns{{
        {kVersionTable, "version", "TEXT"},
        {kBaseTable, "uploadstate", "TEXT"},
        {kBaseTable, "MomeInfo", "TEXT"},
        {kBaseTable, "OriImagePath", "TEXT"},
        {kBaseTable, "fullpdf", "int"},
        {kBaseTable, "mergepage", "TEXT"},
    }};
    for (const Column& c : kColumns) {
        // All three must match exactly, case included. For example, fullpdf declared "INT" is
        // refused, since the list says "int".
        if (table == QLatin1String(c.table) && column == QLatin1String(c.name) &&
            type == QLatin1String(c.type))
            return true;
    }
    return false;
}

bool IsPlainIdentifier(const QString& name)
{
    // Names longer than 64 characters are refused as well. "1abc" fails on its first character,
    // while "a_1" passes.
    if (name.isEmpty() || name.size() > 64 || name.at(0).isDigit())
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok =
            (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace StoreSchema
