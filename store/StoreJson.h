#pragma once

#include <QString>
#include <json/value.h>

// JSON as the store reads it: texts are parsed as UTF-8.
namespace StoreJson {

// Parses text; false (and value untouched) when it is not JSON.
bool Parse(const QString& text, Json::Value& value);
// The integer at object[key][member]: numbers and numeric texts count; anything else is 0.
int NestedInt(const Json::Value& object, const char* key, const char* member);
// The text at object[key][member], or at object[key] when member is null; empty when missing or null.
QString NestedText(const Json::Value& object, const char* key, const char* member = nullptr);
// A value as text: texts as they stand, integers in decimal, other values as their compact JSON.
QString ValueText(const Json::Value& value);

} // namespace StoreJson
