/*
 * Builds every one-place mutation of a JSON sample, each returned as compact JSON text. Sweep
 * walks the parsed tree and reports whole replacements for the node it is given. It recurses into
 * members, elements and strings that hold an object or array. Each nested callback copies its own
 * level, puts the replacement in and hands the copy to its parent's callback. That way the
 * outermost report always gets the complete document with exactly one value changed.
 */
#include "AnswerMutations.h"

#include "core/JsonAccess.h"

#include <functional>

namespace {

using Report = std::function<void(const Json::Value&)>;

// No indentation and emitUTF8 give single-line text that keeps non-ASCII characters as written
// rather than escaped.
std::string Write(const Json::Value& value)
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, value);
}

// Parsed only once, on the first call, into a function-local static. The set includes an integer
// above the signed 64-bit range and the float 1e19.
const std::vector<Json::Value>& OtherKinds()
{
    static const std::vector<Json::Value> kinds = [] {
        std::vector<Json::Value> v;
        for (const char* text :
             {"null", "true", "18446744073709551615", "1e19", "\"x\"", "[]", "[{}]", "{}"}) {
            Json::Value value;
            JsonParseString(text, value);
            v.push_back(value);
        }
        return v;
    }();
    return kinds;
}

// Emits, through report, every replacement of node and of each value inside it.
void Sweep(const Json::Value& node, const Report& report)
{
    // A replacement is skipped only when both type and size match. For example, a false member
    // gets no "true", since both are booleans of size 0, while {"a":1} does get "{}".
    for (const Json::Value& other : OtherKinds())
        if (other.type() != node.type() || other.size() != node.size())
            report(other);
    if (node.isObject()) {
        for (const std::string& name : node.getMemberNames())
            Sweep(node[name], [&](const Json::Value& v) {
                // The lambda captures node and name by reference, which holds because Sweep calls
                // it before returning. For {"a":{"b":1}}, the null for b comes back here as
                // {"b":null} and reaches the top as {"a":{"b":null}}.
                Json::Value copy = node;
                copy[name] = v;
                report(copy);
            });
    } else if (node.isArray()) {
        for (Json::ArrayIndex i = 0; i < node.size(); ++i)
            Sweep(node[i], [&](const Json::Value& v) {
                Json::Value copy = node;
                copy[i] = v;
                report(copy);
            });
    } else if (node.isString()) {
        // Only text that parses to an object or array is descended into. Its mutations are written
        // back as text, so the parent still sees a string.
        Json::Value inner;
        if (JsonParseString(node.asString(), inner) && (inner.isObject() || inner.isArray()))
            Sweep(inner, [&](const Json::Value& v) { report(Json::Value(Write(v))); });
    }
}

} // namespace

// A sample that fails to parse yields no answers at all, and the test's non-empty assertion turns
// that into a failure.
std::vector<std::string> AnswerMutations(const std::string& sampleJson)
{
    Json::Value sample;
    if (!JsonParseString(sampleJson, sample))
        return {};
    std::vector<std::string> answers;
    Sweep(sample, [&](const Json::Value& v) { answers.push_back(Write(v)); });
    return answers;
}
