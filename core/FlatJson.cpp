/*
 * Reads and writes flat JSON objects whose values are kept as text. BuildJsonObject quotes keys
 * and values pair by pair. Both readers share ReadMembers, which parses the text, turns each value
 * into text and orders members by their GBK sort key. GetJsonMemberNames splits that list into
 * names and appended values, while ParseJsonObject loads it into a QMap.
 */
#include "core/FlatJson.h"

#include "core/Conversions.h"
#include "core/JsonAccess.h"
#include "core/JsonEscape.h"

#include <algorithm>
#include <json/json.h>
#include <utility>
#include <vector>

namespace {

using Member = std::pair<QString, QString>;

QString ValueText(const Json::Value& value)
{
    // String values come back unescaped and null as empty text. Numbers, booleans, objects and
    // arrays are written as compact JSON, with emitUTF8 keeping non-ASCII characters rather than
    // writing escapes.
    if (value.isString())
        return QString::fromStdString(value.asString());
    if (value.isNull())
        return {};
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return QString::fromStdString(Json::writeString(writer, value));
}

// The members of the object in text, ordered by the GBK bytes of their names.
std::vector<Member> ReadMembers(const QString& text)
{
    Json::Value root;
    // Text that does not parse, or whose root is not an object, gives no members, so both readers
    // return empty.
    if (!JsonParseString(text.toStdString(), root) || !root.isObject())
        return {};

    struct Keyed {
        std::string gbk;
        Member member;
    };
    std::vector<Keyed> keyed;
    for (const std::string& name : root.getMemberNames()) {
        const QString qname = QString::fromStdString(name);
        keyed.push_back({GbkSortKey(qname), {qname, ValueText(root[name])}});
    }
    // getMemberNames gives UTF-8 order; a stable sort keeps it for names with equal GBK bytes.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.gbk < b.gbk; });
    std::vector<Member> members;
    for (Keyed& k : keyed)
        members.push_back(std::move(k.member));
    return members;
}

} // namespace

QString BuildJsonObject(const QStringList& values, const QStringList& keys)
{
    QString out = QStringLiteral("{");
    // Extra entries in the longer list are dropped: 3 values with 2 keys write 2 members.
    const qsizetype count = std::min(values.size(), keys.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            out += u',';
        out += JsonQuote(keys[i]) + u':' + JsonQuote(values[i]);
    }
    return out + u'}';
}

QStringList GetJsonMemberNames(const QString& text, QStringList& values)
{
    QStringList names;
    for (const auto& [name, value] : ReadMembers(text)) {
        names.append(name);
        values.append(value);
    }
    return names;
}

QMap<QString, QString> ParseJsonObject(const QString& text)
{
    QMap<QString, QString> map;
    // QMap orders by QString comparison, so the GBK order from ReadMembers is not kept here.
    for (const auto& [name, value] : ReadMembers(text))
        map.insert(name, value);
    return map;
}
