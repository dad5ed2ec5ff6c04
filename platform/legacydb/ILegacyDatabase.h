#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// One value of a legacy table: null, a 16- or 32-bit integer, a floating-point number, a boolean,
// or anything else as UTF-8 text (texts, memos, currency; dates as "YYYY-MM-DD hh:mm:ss").
using LegacyValue = std::variant<std::monostate, std::int64_t, double, bool, std::string>;

// A whole legacy table: its column names in order and its rows ordered by the column "ID".
struct LegacyTable {
    std::vector<std::string> columns;
    std::vector<std::vector<LegacyValue>> rows;
};

// A value read as an integer: null and texts give 0, numbers are truncated, booleans give 1 or 0.
inline std::int64_t LegacyValueToInt(const LegacyValue& value)
{
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return *i;
    if (const auto* d = std::get_if<double>(&value))
        return static_cast<std::int64_t>(*d);
    if (const auto* b = std::get_if<bool>(&value))
        return *b ? 1 : 0;
    return 0;
}

// The legacy database as the migration reads it. Implementations read whole tables.
class ILegacyDatabase {
public:
    virtual ~ILegacyDatabase() = default;
    // Opens the file for reading; false with a message when it cannot be read.
    virtual bool Open(const std::string& path, const std::string& password, std::string& error) = 0;
    virtual void Close() = 0;
    // Reads every row of the table, ordered by its "ID" column; false with a message when the
    // table is missing or damaged.
    virtual bool ReadTable(const std::string& name, LegacyTable& table, std::string& error) = 0;
};
