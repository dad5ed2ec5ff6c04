#pragma once

#include <json/json.h>
#include <string>
#include <utility>
#include <vector>

// The stand-in's side of the wire format.

// Splits a form body "a=1&b=2" at "&" and the first "=" of each field, values as sent.
std::vector<std::pair<std::string, std::string>> SplitFormBody(const std::string& body);
// The UTF-8 text of a wire-encoded value.
std::string DecodeWireText(const std::string& wire);
// The wire encoding of UTF-8 text.
std::string EncodeWireText(const std::string& utf8);
// Compact JSON text of a value (no blanks, members sorted by name).
std::string CompactJson(const Json::Value& value);
