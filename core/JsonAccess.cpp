/*
 * Reads members of parsed jsoncpp values without throwing. Member is the core lookup: it answers a
 * reference to one static null for a non-object or a missing key. The two-key reads just chain it
 * twice, so a missing first level falls through to null. The JsonValueTo* functions then turn
 * whatever was found into an int, bool or text, giving a neutral value for any other kind.
 * JsonParseString reuses one reader per thread.
 */
#include "core/JsonAccess.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

const Json::Value& Member(const Json::Value& value, const char* key)
{
    static const Json::Value null;
    if (!value.isObject())
        return null;
    const Json::Value* found = value.find(key, key + std::strlen(key));
    return found ? *found : null;
}

std::unique_ptr<Json::CharReader> NewReader()
{
    Json::CharReaderBuilder builder;
    // Defaults first, then comments are both allowed and collected.
    Json::CharReaderBuilder::setDefaults(&builder.settings_);
    builder["collectComments"] = true;
    builder["allowComments"] = true;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
}

} // namespace

bool JsonParseString(std::string text, Json::Value& out)
{
    // Setting up a reader costs more than parsing a short text: each thread keeps one. A reader
    // starts afresh on every parse.
    thread_local const std::unique_ptr<Json::CharReader> reader = NewReader();
    std::string errors;
    Json::Value parsed;
    // Empty text is refused before the reader is touched.
    if (text.empty())
        return false;
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &parsed, &errors))
            return false;
    } catch (const Json::Exception&) {
        return false; // nested beyond the reader's depth limit: not JSON to us
    }
    // Parsed into a local first, so out keeps its old value on any failure.
    out = std::move(parsed);
    return true;
}

int JsonValueToInt(const Json::Value& value)
{
    switch (value.type()) {
    case Json::intValue:
        // An integer outside int reads 0 rather than wrapping: 3000000000 gives 0.
        return value.asLargestInt() >= std::numeric_limits<int>::min() &&
                       value.asLargestInt() <= std::numeric_limits<int>::max()
                   ? static_cast<int>(value.asLargestInt())
                   : 0;
    case Json::uintValue:
        // Unsigned values convert only below INT_MAX; larger ones read 0.
        return value.asLargestUInt() < static_cast<Json::LargestUInt>(std::numeric_limits<int>::max())
                   ? static_cast<int>(value.asLargestUInt())
                   : 0;
    case Json::realValue: {
        const double d = value.asDouble();
        // A real is truncated toward zero (2.9 gives 2, -2.9 gives -2). The bounds lie one beyond
        // int, so 2147483647.5 still gives INT_MAX; NaN, infinities and anything further out read
        // 0.
        return std::isfinite(d) && d > std::numeric_limits<int>::min() - 1.0 &&
                       d < std::numeric_limits<int>::max() + 1.0
                   ? static_cast<int>(d)
                   : 0;
    }
    case Json::booleanValue:
        return value.asBool() ? 1 : 0;
    // Null, text, lists and objects read 0, so the text "5" is 0.
    default:
        return 0;
    }
}

bool JsonValueToBool(const Json::Value& value)
{
    switch (value.type()) {
    case Json::intValue:
        return value.asLargestInt() != 0;
    case Json::uintValue:
        return value.asLargestUInt() != 0;
    case Json::realValue:
        return value.asDouble() != 0.0;
    case Json::stringValue:
        // Any non-empty text is true, "0" and "false" included.
        return !value.asString().empty();
    case Json::booleanValue:
        return value.asBool();
    case Json::arrayValue:
    case Json::objectValue:
        // Lists and objects are true when they hold at least one element.
        return value.size() > 0;
    default:
        return false;
    }
}

std::string JsonValueToStdString(const Json::Value& value)
{
    if (!value.isString())
        return {};
    const char* begin = nullptr;
    const char* end = nullptr;
    value.getString(&begin, &end);
    // A string value without storage reads as empty.
    if (!begin)
        return {};
    std::string text(begin, end);
    // Cut at the first zero byte: the bytes "ab\0cd" give "ab".
    const auto zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    return text;
}

QString JsonValueToCString(const Json::Value& value)
{
    // Decoded straight from the value's bytes: no std::string between, as readers call this for
    // every text of a list.
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!value.isString() || !value.getString(&begin, &end) || !begin)
        return {};
    const void* zero = std::memchr(begin, '\0', size_t(end - begin));
    return QString::fromUtf8(begin, (zero ? static_cast<const char*>(zero) : end) - begin);
}

int JsonGetInt(const Json::Value& value, const char* key)
{
    return JsonValueToInt(Member(value, key));
}

int JsonGetInt2(const Json::Value& value, const char* key1, const char* key2)
{
    return JsonValueToInt(Member(Member(value, key1), key2));
}

bool JsonGetBool2(const Json::Value& value, const char* key1, const char* key2)
{
    return JsonValueToBool(Member(Member(value, key1), key2));
}

std::string JsonGetStdString(const Json::Value& value, const char* key)
{
    return JsonValueToStdString(Member(value, key));
}

std::string JsonGetStdString2(const Json::Value& value, const char* key1, const char* key2)
{
    return JsonValueToStdString(Member(Member(value, key1), key2));
}

QString JsonGetCString(const Json::Value& value, const char* key)
{
    return JsonValueToCString(Member(value, key));
}

QString JsonGetCString2(const Json::Value& value, const char* key1, const char* key2)
{
    return JsonValueToCString(Member(Member(value, key1), key2));
}

Json::Value JsonGetValue(const Json::Value& value, const char* key)
{
    return Member(value, key);
}

Json::Value JsonGetValue2(const Json::Value& value, const char* key1, const char* key2)
{
    return Member(Member(value, key1), key2);
}

bool JsonHasMember(const Json::Value& value, const char* key)
{
    // JsonGetValue returns null either way, but this tells a member holding null from a missing
    // one.
    return value.isObject() && value.isMember(key);
}

bool IsSuccessMsg(const std::string& msg)
{
    // An exact byte comparison: surrounding spaces make it false.
    return msg == "成功";
}
