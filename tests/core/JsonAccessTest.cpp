/*
 * Pins down the JsonAccess helpers: which text parses, how deep nesting is refused, and what each
 * typed read gives for absent members or members of another type. In the cases shown, a read gives
 * a neutral value (0, false, empty text or null) instead of throwing, and reading an absent member
 * does not add it.
 */
#include "core/JsonAccess.h"

#include <gtest/gtest.h>

namespace {
// Parses text the test expects to be valid, reporting the text if it is not.
Json::Value Parse(const std::string& text)
{
    Json::Value value;
    EXPECT_TRUE(JsonParseString(text, value)) << text;
    return value;
}
} // namespace

TEST(JsonAccess, ParsesAnyJsonAndRefusesTheRest)
{
    Json::Value value;
    EXPECT_FALSE(JsonParseString("", value));
    EXPECT_FALSE(JsonParseString("<html>", value));
    EXPECT_FALSE(JsonParseString("{\"a\":", value));
    // A comment before the JSON is accepted, and a bare number is a whole document.
    EXPECT_TRUE(JsonParseString("// note\n{\"a\":1}", value));
    EXPECT_TRUE(JsonParseString("42", value));
}

TEST(JsonAccess, NestingBeyondTheDepthLimitIsNotJson)
{
    // Seeded with 7 so the check below can show that a refused parse leaves the target untouched.
    Json::Value value(7);
    // 5000 levels lie over the depth limit while 50 lie under it; the unclosed object of 5000
    // levels is refused too.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    EXPECT_FALSE(JsonParseString(deep, value));
    EXPECT_FALSE(JsonParseString("{\"a\":" + std::string(5000, '{'), value));
    EXPECT_EQ(value, Json::Value(7)); // left as it was
    EXPECT_TRUE(JsonParseString(std::string(50, '[') + std::string(50, ']'), value));
}

TEST(JsonAccess, IntegerReadsNeverThrow)
{
    const Json::Value v = Parse(R"({"code":-90017,"nul":null,"t":true,"r":3.9,"big":3000000000,
        "huge":18446744073709551615,"s":"12","arr":[1],"obj":{"x":7}})");
    // Only whole numbers that fit in an int read as themselves: 3000000000 and the largest
    // unsigned 64-bit value give 0, 3.9 is cut to 3, true gives 1, and strings, arrays and objects
    // give 0 rather than being converted.
    const std::pair<const char*, int> cases[] = {{"code", -90017}, {"nul", 0}, {"absent", 0}, {"t", 1},
                                                 {"r", 3},         {"big", 0}, {"huge", 0},   {"s", 0},
                                                 {"arr", 0},       {"obj", 0}};
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(JsonGetInt(v, key), expected) << key;
    EXPECT_EQ(JsonGetInt2(v, "obj", "x"), 7);
    // A nested read through a member that is not an object gives 0, as does any member read on a
    // top-level array.
    EXPECT_EQ(JsonGetInt2(v, "arr", "x"), 0);
    EXPECT_EQ(JsonGetInt(Parse("[1,2]"), "code"), 0);
}

TEST(JsonAccess, TruthValues)
{
    const Json::Value v =
        Parse(R"({"d":{"s0":"0","n0":0,"empty":{},"full":{"a":1},"es":"","r":0.5,"arr":[0],"b":true}})");
    // Truth follows the JSON value, not its text: the string "0" is true, zero and the empty
    // string are false, an empty object is false, and a non-empty object or array is true.
    const std::pair<const char*, bool> cases[] = {{"s0", true},   {"n0", false}, {"empty", false},
                                                  {"full", true}, {"es", false}, {"r", true},
                                                  {"arr", true},  {"b", true},   {"absent", false}};
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(JsonGetBool2(v, "d", key), expected) << key;
}

TEST(JsonAccess, TextReadsGiveUtf8TextOrEmpty)
{
    const Json::Value v =
        Parse(R"({"msg":"成功","empty":"","num":5,"nul":null,"d":{"name":"张三"},"zero":"张\u0000三"})");
    EXPECT_EQ(JsonGetCString(v, "msg"), QStringLiteral("成功"));
    // An escaped NUL inside a string ends the text read, for both QString and std::string reads.
    EXPECT_EQ(JsonGetCString(v, "zero"), QStringLiteral("张"));
    EXPECT_EQ(JsonGetStdString(v, "zero"), "张");
    EXPECT_EQ(JsonGetStdString(v, "msg"), "成功");
    for (const char* key : {"empty", "num", "nul", "absent"}) {
        EXPECT_TRUE(JsonGetCString(v, key).isEmpty()) << key;
        EXPECT_TRUE(JsonGetStdString(v, key).empty()) << key;
    }
    EXPECT_EQ(JsonGetCString2(v, "d", "name"), QStringLiteral("张三"));
    // Reading a member under a member that is a string gives empty text.
    EXPECT_EQ(JsonGetStdString2(v, "msg", "name"), "");
}

TEST(JsonAccess, CopiesAndMembershipLeaveTheValueAlone)
{
    const Json::Value v = Parse(R"({"nul":null,"d":{"a":[1,2]}})");
    EXPECT_EQ(JsonGetValue2(v, "d", "a").size(), 2u);
    EXPECT_TRUE(JsonGetValue(v, "absent").isNull());
    EXPECT_TRUE(JsonHasMember(v, "nul"));
    EXPECT_FALSE(JsonHasMember(v, "absent"));
    EXPECT_FALSE(JsonHasMember(Json::Value(), "nul"));
    // The read of the absent member did not add it; membership also counts a member whose value is
    // null, and a null value has no members.
    EXPECT_EQ(v.size(), 2u);
}

TEST(JsonAccess, SuccessMessageIsExactlyChengGong)
{
    EXPECT_TRUE(IsSuccessMsg("成功"));
    // Only the exact text counts: a prefix, added punctuation or a space before or after is
    // refused.
    for (const char* other : {"", "成", "成功。", "成功 ", " 成功"})
        EXPECT_FALSE(IsSuccessMsg(other)) << other;
}
