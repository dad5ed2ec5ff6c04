/*
 * Checks the flat JSON helpers against fixed strings: escaping and quoting, building a one-level
 * object from parallel value and key lists, and reading such an object back as sorted names with
 * values or as a map. The round-trip test shows that values built by BuildJsonObject come back
 * exactly through ParseJsonObject. Text that is not one plain object yields nothing rather than
 * some of its members.
 */
#include "core/FlatJson.h"
#include "core/JsonEscape.h"

#include <gtest/gtest.h>

TEST(JsonEscape, EscapesQuotesBackslashesAndControlCharacters)
{
    EXPECT_EQ(JsonEscape(QStringLiteral("发票 \"a\\b\"\n\t\r\b\f\x01")),
              QStringLiteral("发票 \\\"a\\\\b\\\"\\n\\t\\r\\b\\f\\u0001"));
    // The forward slash is left unescaped.
    EXPECT_EQ(JsonQuote("x/y"), "\"x/y\"");
}

TEST(FlatJson, BuildWritesCompactMembersInListOrder)
{
    EXPECT_EQ(BuildJsonObject({}, {}), "{}");
    const QString built = BuildJsonObject({"1", "x"}, {"a", "b"});
    EXPECT_EQ(built, R"({"a":"1","b":"x"})");
    // Compact form with no spaces: two braces, four quoted strings of three characters each (12),
    // two colons and one comma (3), giving 17.
    EXPECT_EQ(built.size(), 17);
    // More values than keys: the extra values are not written.
    EXPECT_EQ(BuildJsonObject({"1", "2"}, {"a"}), R"({"a":"1"})");
}

TEST(FlatJson, ValuesWithQuotesAndBackslashesRoundTripWithoutAddingMembers)
{
    const QStringList keys{"备注", "path", "x\"y"};
    // The first value would close its string and open a member named injected if its quotes were
    // not escaped; the other key and value carry a quote, backslashes and a line break.
    const QStringList values{R"(a","injected":"1)", R"(C:\票\)", "line1\nline2"};
    const QString text = BuildJsonObject(values, keys);

    const QMap<QString, QString> map = ParseJsonObject(text);
    ASSERT_EQ(map.size(), 3);
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(map.value(keys[i]), values[i]) << keys[i].toStdString();
    EXPECT_FALSE(map.contains("injected"));
}

TEST(FlatJson, ReadsNamesInGbkOrderAndValuesFromTheParser)
{
    QStringList values{"kept"};
    // Names come back sorted, not in text order, and their values are appended in that same sorted
    // order after what the list already held.
    const QStringList names = GetJsonMemberNames(R"({"b":"2","a":"1"})", values);
    EXPECT_EQ(names, (QStringList{"a", "b"}));
    EXPECT_EQ(values, (QStringList{"kept", "1", "2"}));

    // Pinyin order in GBK (an 0xB0.., bao 0xB1.., fa 0xB7..) differs from Unicode order.
    QStringList cnValues;
    const QStringList cn = GetJsonMemberNames(R"({"发票":"3","报销":"2","安":"1","z":"0"})", cnValues);
    EXPECT_EQ(cn, (QStringList{"z", "安", "报销", "发票"}));
    EXPECT_EQ(cnValues, (QStringList{"0", "1", "2", "3"}));

    // Non-string values are expected as their literal text and null as an empty string; spaces
    // around the colon are skipped.
    const QMap<QString, QString> map = ParseJsonObject(R"({"n":5, "t":true, "z":null, "s" : "x"})");
    EXPECT_EQ(map.value("n"), "5");
    EXPECT_EQ(map.value("t"), "true");
    EXPECT_EQ(map.value("z"), "");
    EXPECT_EQ(map.value("s"), "x");
}

TEST(FlatJson, TextThatIsNoObjectGivesNoMembers)
{
    // Five thousand nested arrays under one member: the parse is expected to give up with no
    // members rather than return the outer object.
    const QString deep = QStringLiteral("{\"a\":") + QString(5000, u'[') + QString(5000, u']') + u'}';
    for (const QString& text :
         {QString(R"(["a","b"])"), QString("not json"), QString(), QString("\"a\""), deep}) {
        QStringList values;
        EXPECT_TRUE(GetJsonMemberNames(text, values).isEmpty());
        EXPECT_TRUE(values.isEmpty());
        EXPECT_TRUE(ParseJsonObject(text).isEmpty());
    }
    // A block comment inside the object does not stop the member before it from being read.
    EXPECT_EQ(ParseJsonObject("{\"a\":\"1\" /* note */}").value("a"), "1");
}
