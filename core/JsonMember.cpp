/*
 * Gives references into parsed values without copying them, and renders integral numbers as
 * decimal text.
 */
#include "core/JsonMember.h"

#include "core/JsonAccess.h"

#include <cstring>

namespace {

// Takes a byte range, so the std::string overload passes keys holding zero bytes whole; misses
// return one static null.
const Json::Value& Find(const Json::Value& value, const char* begin, const char* end)
{
    static const Json::Value null;
    if (!value.isObject())
        return null;
    const Json::Value* found = value.find(begin, end);
    return found ? *found : null;
}

} // namespace

const Json::Value& JsonMember(const Json::Value& value, const char* key)
{
    return Find(value, key, key + std::strlen(key));
}

const Json::Value& JsonMember(const Json::Value& value, const std::string& key)
{
    return Find(value, key.data(), key.data() + key.size());
}

QString JsonIntegralOrText(const Json::Value& value)
{
    switch (value.type()) {
    case Json::intValue:
        return QString::number(value.asLargestInt());
    case Json::uintValue:
        return QString::number(value.asLargestUInt());
    case Json::realValue:
        // Whole reals inside 64 bits print exactly, and larger whole reals print without exponent,
        // 1e20 as 100000000000000000000. A real with a fraction, such as 1.5, falls through and
        // reads as empty text.
        if (value.isInt64())
            return QString::number(value.asLargestInt());
        if (value.isIntegral())
            return QString::number(value.asDouble(), 'f', 0);
        break;
    default:
        break;
    }
    return JsonValueToCString(value);
}
