/*
 * Converts between raw request bodies and text: it splits form bodies, wire-decodes and
 * wire-encodes values through the shared conversion helpers, and writes JSON on one line.
 */
#include "standin/StandinWire.h"

#include "core/Conversions.h"

#include <memory>
#include <sstream>

std::vector<std::pair<std::string, std::string>> SplitFormBody(const std::string& body)
{
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = 0;
    // An empty body yields no fields, and a trailing '&' ends the loop with an empty field that is
    // skipped. Example: "a=1&&b" gives (a,1) and (b,""), and "k=x=y" gives (k,"x=y").
    while (start <= body.size() && !body.empty()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string field = body.substr(start, end - start);
        const size_t eq = field.find('=');
        if (!field.empty())
            fields.emplace_back(field.substr(0, eq),
                                eq == std::string::npos ? std::string() : field.substr(eq + 1));
        start = end + 1;
    }
    return fields;
}

std::string DecodeWireText(const std::string& wire)
{
    return UniToUTF8(DecodeWireValue(wire));
}

std::string EncodeWireText(const std::string& utf8)
{
    return EncodeWireValue(QString::fromUtf8(utf8)).toStdString();
}

std::string CompactJson(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}
