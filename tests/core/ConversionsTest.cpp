/*
 * Pins the text conversions: GBK encoding and decoding, the wire encoding of request values,
 * Base64 and its safe form, the UTF-8 helpers, IntToString and ReplaceAll. The cases set edge
 * behaviour that callers depend on: embedded zeros end decoding, bad bytes become U+FFFD, buffer
 * sizes count the terminator, and a too-small buffer is left untouched.
 */
#include "core/Conversions.h"

#include <gtest/gtest.h>
#include <memory>

TEST(Conversions, GbkRoundTrip)
{
    EXPECT_EQ(CStringToGbk(QStringLiteral("发票")), "\xB7\xA2\xC6\xB1");
    EXPECT_EQ(GbkStdStringToCString("\xB7\xA2\xC6\xB1"), QStringLiteral("发票"));
    QString out = "old";
    // The output string is replaced, not appended to: "old" disappears.
    GbkToCString("\xB7\xA2\xC6\xB1 A1", out);
    EXPECT_EQ(out, QStringLiteral("发票 A1"));
    EXPECT_EQ(CStringToGbk(""), "");
    EXPECT_EQ(CStringToGbk(QStringLiteral("€ 😀a")), "\x80 ?a"); // GBK has the euro sign only
}

TEST(Conversions, GbkBufferCountsTheTerminator)
{
    char* raw = nullptr;
    // The returned size includes the terminator, so the empty string gives 1. The caller frees the
    // buffer with delete[], here through unique_ptr<char[]>.
    EXPECT_EQ(CStringToGbkBuffer("", &raw), 1);
    std::unique_ptr<char[]> empty(raw);
    EXPECT_EQ(empty[0], '\0');

    EXPECT_EQ(CStringToGbkBuffer(QStringLiteral("发票"), &raw), 5);
    std::unique_ptr<char[]> buffer(raw);
    EXPECT_STREQ(buffer.get(), "\xB7\xA2\xC6\xB1");
}

TEST(Conversions, GbkDecodingStopsAtZeroAndReplacesInvalidBytes)
{
    // Decoding ends at the embedded zero, an invalid byte becomes U+FFFD, and a lead byte with
    // nothing after it becomes one U+FFFD.
    EXPECT_EQ(GbkStdStringToCString(std::string("\xB7\xA2\0\xC6\xB1", 5)), QStringLiteral("发"));
    EXPECT_EQ(GbkStdStringToCString("a\xFF"
                                    "b"),
              QStringLiteral("a\uFFFDb"));
    EXPECT_EQ(GbkStdStringToCString("a\xB7"), QStringLiteral("a\uFFFD"));
}

TEST(Conversions, WireEncodingAndItsInverse)
{
    const struct {
        QString text;
        const char* wire;
    } cases[] = {
        {QStringLiteral("中"), "5Lit"}, {"1", "MQ=="}, {"?\?\?>>>", "Pz8-Pj4*"}, {"", ""}, {"ab", "YWI="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeWireValue(c.text).toStdString(), c.wire);
        EXPECT_EQ(DecodeWireValue(std::string(c.wire)), c.text) << c.wire;
    }
    // The integer overload encodes the decimal text "-12".
    EXPECT_EQ(EncodeWireValue(-12), "LTEy");
    EXPECT_EQ(DecodeWireValue(QStringLiteral("5Lit")), QStringLiteral("中"));
}

TEST(Conversions, Base64DecodeStopsAtPaddingOrForeignCharacters)
{
    // Missing padding is accepted, and a lone character gives nothing. Decoding stops at '!' or at
    // the first '=', and whatever follows is ignored.
    EXPECT_EQ(Base64Decode("QQ"), "A");   // a last group of two gives one byte
    EXPECT_EQ(Base64Decode("QUI"), "AB"); // of three, two bytes
    EXPECT_EQ(Base64Decode("QUJD!RA=="), "ABC");
    EXPECT_EQ(Base64Decode("QQ==QUJD"), "A");
    EXPECT_EQ(Base64Decode("Q"), "");
    EXPECT_EQ(Base64Encode(std::string("\xFF", 1)), "/w==");
    EXPECT_EQ(MakeSafeBase64("+/+=="), "*-*==");
    const std::string all = [] {
        std::string s;
        for (int i = 0; i < 256; ++i)
            s += static_cast<char>(i);
        return s;
    }();
    // All 256 byte values survive an encode and decode.
    EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
}

TEST(Conversions, Utf8Helpers)
{
    EXPECT_EQ(UniToUTF8(QStringLiteral("中a")), "\xE4\xB8\xAD"
                                                "a");
    EXPECT_EQ(UTF8ToUni(std::string("\xE4\xB8\xAD\0z", 5)), QStringLiteral("中"));

    // A null buffer asks for the size needed: three UTF-8 bytes plus the terminator. A buffer that
    // is too small gets 0 and is not written.
    EXPECT_EQ(UniToUTF8Buffer(QStringLiteral("中"), nullptr, 0), 4);
    char small[3] = {'x', 'x', 'x'};
    EXPECT_EQ(UniToUTF8Buffer(QStringLiteral("中"), small, 3), 0);
    EXPECT_EQ(small[0], 'x');
    char buffer[8];
    EXPECT_EQ(UniToUTF8Buffer(QStringLiteral("中"), buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "\xE4\xB8\xAD");

    EXPECT_EQ(IntToString(-12), "-12");
    EXPECT_EQ(IntToString(0), "0");
    // INT_MIN is formatted without overflow.
    EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
}

TEST(Conversions, ReplaceAllResumesAfterEachReplacement)
{
    // Scanning resumes after the inserted text, so a replacement that contains the pattern does
    // not loop. An empty pattern leaves the text unchanged.
    EXPECT_EQ(ReplaceAll("aa", "a", "aa"), "aaaa");
    EXPECT_EQ(ReplaceAll("1.2.0\r\n", "\r", ""), "1.2.0\n");
    EXPECT_EQ(ReplaceAll("abcabc", "bc", "X"), "aXaX");
    EXPECT_EQ(ReplaceAll("abc", "", "X"), "abc");
}
