#pragma once

#include <QString>
#include <json/json.h>
#include <string>

// Read-only views into a parsed answer for readers that walk it without copying. Like the reads
// of core/JsonAccess.h they never throw: a member of a value that is not an object, and a member
// that is not there, read as null.
const Json::Value& JsonMember(const Json::Value& value, const char* key);
const Json::Value& JsonMember(const Json::Value& value, const std::string& key);

// Calls f for each element of a list that is an object, in order: a number, text, null or list
// among them names no record.
template <typename F> void ForEachJsonObject(const Json::Value& list, F f)
{
    for (const Json::Value& element : list)
        if (element.isObject())
            f(element);
}

// An integral number (integer, unsigned or a real without fraction) in decimal, whatever its size;
// any other value as its text (core/JsonAccess.h), so a number too large for 64 bits never fails.
QString JsonIntegralOrText(const Json::Value& value);
