/*
 * Reads JSON with the jsoncpp library: it parses from QString, looks up members only on objects,
 * and turns nested values into an int or text. Any missing step along object[key][member] gives 0
 * or empty text instead of an error.
 */
#include "store/StoreJson.h"

#include "core/JsonAccess.h"

#include <cstring>
#include <json/writer.h>

namespace StoreJson {

bool Parse(const QString& text, Json::Value& value)
{
    return JsonParseString(text.toStdString(), value);
}

static const Json::Value* Member(const Json::Value& object, const char* key)
{
    if (!object.isObject())
        return nullptr;
    // find with a begin and end pointer returns null for a missing key without adding one.
    return object.find(key, key + std::strlen(key));
}

int NestedInt(const Json::Value& object, const char* key, const char* member)
{
    const Json::Value* outer = Member(object, key);
    const Json::Value* inner = outer ? Member(*outer, member) : nullptr;
    if (!inner)
        return 0;
    if (inner->isInt())
        return inner->asInt();
    if (inner->isString())
        return QString::fromStdString(inner->asString()).trimmed().toInt();
    if (inner->isNumeric() && inner->isConvertibleTo(Json::intValue))
        return inner->asInt();
    return 0;
}

QString ValueText(const Json::Value& value)
{
    if (value.isNull())
        return {};
    if (value.isString())
        return QString::fromStdString(value.asString());
    if (value.isInt64())
        return QString::number(value.asInt64());
    if (value.isUInt64())
        return QString::number(value.asUInt64());
    // The remaining values, such as reals, booleans, arrays and objects, are written on one line
    // with UTF-8 characters kept rather than escaped.
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return QString::fromStdString(Json::writeString(writer, value));
}

QString NestedText(const Json::Value& object, const char* key, const char* member)
{
    const Json::Value* outer = Member(object, key);
    if (outer && member)
        outer = Member(*outer, member);
    return outer ? ValueText(*outer) : QString();
}

} // namespace StoreJson
