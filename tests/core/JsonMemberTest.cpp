/*
 * Fixes how JsonMember looks up a key and how JsonIntegralOrText writes a value as text.
 */
#include "core/JsonMember.h"
#include "core/JsonAccess.h"

#include <gtest/gtest.h>

namespace {

Json::Value Parse(const char* text)
{
    Json::Value value;
    EXPECT_TRUE(JsonParseString(text, value)) << text;
    return value;
}

TEST(JsonMemberTest, AMemberOfAnythingButAnObjectIsNull)
{
    // Anything but an object, and an object without the key, yields null.
    for (const char* text : {"[1]", "7", "\"val\"", "null", "true", "{}"})
        EXPECT_TRUE(JsonMember(Parse(text), "val").isNull()) << text;
    const Json::Value object = Parse(R"({"val":[1,2],"a\u0000b":3})");
    EXPECT_EQ(JsonMember(object, "val").size(), 2u);
    // The key is matched by its full length, so a key with an embedded NUL is found when passed as
    // a three-byte std::string.
    EXPECT_EQ(JsonMember(object, std::string("a\0b", 3)).asInt(), 3);
}

TEST(JsonMemberTest, IntegralNumbersOfAnySizeAreWrittenWhole)
{
    const struct {
        const char* json;
        const char* text;
    } cases[] = {
        {"-7", "-7"},
        {"18446744073709551615", "18446744073709551615"},
        {"1e19", "10000000000000000000"},
        {"3.0", "3"},
        {"-0.0", "0"},
        {"2.5", ""},
        {"\"12\"", "12"},
        {"[1]", ""},
    };
    // Whole numbers are written in full digits, 1e19 included; 3.0 gives "3", negative zero "0"
    // and 2.5 empty text, while a string gives its own text and an array empty text.
    for (const auto& c : cases)
        EXPECT_EQ(JsonIntegralOrText(Parse(c.json)), QString::fromLatin1(c.text)) << c.json;
}

} // namespace
