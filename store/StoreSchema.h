#pragma once

#include <QString>

// The names the store's statements may use as identifiers. Names that come from anywhere else
// (a caller, a legacy file) are checked against these before they reach SQL text.
namespace StoreSchema {

inline constexpr const char* kBaseTable = "T_InvoiceBaseInfo";
inline constexpr const char* kInfoTable = "T_InvoiceInfo";
inline constexpr const char* kVersionTable = "T_TDataVersion";
inline constexpr const char* kDatabaseFileName = "LumdrakePro.db";

// A table the store creates or alters.
bool IsKnownTable(const QString& table);
// A column the start-up upgrade may add to table, with its declared type.
bool IsUpgradeColumn(const QString& table, const QString& column, const QString& type);
// A plain SQL identifier: ASCII letters, digits and '_', not starting with a digit.
bool IsPlainIdentifier(const QString& name);

} // namespace StoreSchema
