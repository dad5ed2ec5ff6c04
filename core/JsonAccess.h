#pragma once

#include <QString>
#include <json/json.h>
#include <string>

// Reads of parsed cloud answers and stored check-result JSON. Texts are UTF-8 bytes. No read
// throws and none changes the value: a missing member reads as null, and a member of the wrong
// kind gives 0, false, the empty text or null.

// True when text parses as JSON (comments allowed, any root); out then holds the value. Text
// nested deeper than the reader's limit is not JSON: false, never an exception.
bool JsonParseString(std::string text, Json::Value& out);

int JsonGetInt(const Json::Value& value, const char* key);
int JsonGetInt2(const Json::Value& value, const char* key1, const char* key2);
bool JsonGetBool2(const Json::Value& value, const char* key1, const char* key2);

// The member's text as raw UTF-8 bytes, up to the first zero byte.
std::string JsonGetStdString(const Json::Value& value, const char* key);
std::string JsonGetStdString2(const Json::Value& value, const char* key1, const char* key2);

// The member's text decoded from UTF-8.
QString JsonGetCString(const Json::Value& value, const char* key);
QString JsonGetCString2(const Json::Value& value, const char* key1, const char* key2);
QString JsonValueToCString(const Json::Value& value);

// Copies of a member (null when it is missing).
Json::Value JsonGetValue(const Json::Value& value, const char* key);
Json::Value JsonGetValue2(const Json::Value& value, const char* key1, const char* key2);

// True when value is an object holding key, also when the member holds null.
bool JsonHasMember(const Json::Value& value, const char* key);

// Conversions shared by the reads above, for values already in hand.
int JsonValueToInt(const Json::Value& value);
bool JsonValueToBool(const Json::Value& value);
std::string JsonValueToStdString(const Json::Value& value);

// The success message of every cloud answer: true exactly when msg is the UTF-8 bytes of "成功".
bool IsSuccessMsg(const std::string& msg);
