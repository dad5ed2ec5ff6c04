/*
 * Pins down the text helpers: splitting and searching on multi-character delimiters, lenient
 * decimal parsing, file-name cleanup and trimming, and mobile-number checks. It also covers
 * header-key classification and reading fields from a flat "name:value&0_0&..." string or from an
 * InvoiceRecord. Most tests are tables of inputs and expected outputs, and each failure prints its
 * input. The last test checks decimal parsing bit for bit against std::strtod, on fixed inputs and
 * on pseudo-random ones.
 */
#include "core/TextUtils.h"
#include "core/records/InvoiceRecord.h"

#include <bit>
#include <cstdlib>
#include <gtest/gtest.h>

TEST(TextUtils, SplitStringKeepsInnerEmptyPiecesButNoTrailingOne)
{
    // Empty text gives no pieces, and a lone delimiter gives one empty piece. A leading delimiter
    // or two delimiters in a row give an empty piece, but a trailing delimiter adds none. An empty
    // delimiter returns the whole text.
    const struct {
        QString delimiter, text;
        QStringList pieces;
    } cases[] = {
        {",", "", {}},
        {",", ",", {""}},
        {",", "a,,b,", {"a", "", "b"}},
        {",", ",a", {"", "a"}},
        {"&&", "x&&y&&", {"x", "y"}},
        {"&0_0&", "a:1&0_0&b:2", {"a:1", "b:2"}},
        {"-", "abc", {"abc"}},
        {"", "abc", {"abc"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitString(c.delimiter, c.text), c.pieces) << c.text.toStdString();
}

// The expected value is QStringView::indexOf itself. The cases cover overlapping "&&" runs, starts
// at or past the end, an empty token, and a negative start, which Qt counts back from the end.
TEST(TextUtils, IndexOfTokenFindsWhatIndexOfFinds)
{
    const struct {
        const char* text;
        const char* token;
        qsizetype from;
    } cases[] = {
        {"a&0_0&b&&c", "&&", 0}, {"a&&&b", "&&", 0},    {"a&&&b", "&&", 2}, {"a&&&b", "&&", 3},
        {"a&0_0", "&0_0&", 0},   {"&0_0&", "&0_0&", 0}, {"x&&", "&&", 1},   {"x&&", "&&", 3},
        {"x&&", "&&", 9},        {"", "&&", 0},         {"abc", "", 1},     {"a&&b", "&&", -2},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString token = QString::fromUtf8(c.token);
        EXPECT_EQ(IndexOfToken(text, token, c.from), QStringView(text).indexOf(token, c.from))
            << c.text << " " << c.token << " " << c.from;
    }
}

TEST(TextUtils, ParseDecimalTextReadsOnlyDigitsAndTheLastPoint)
{
    const struct {
        QString text;
        double value;
    } cases[] = {
        {QStringLiteral("￥1,234.50元"), 1234.5},
        {"-3.2", 3.2},
        {"1.2.3", 12.3},
        {"", 0.0},
        {"abc", 0.0},
        {".5", 0.5},
        {"7.", 7.0},
        {"0.10", 0.1},
        {"12345678901234567.89", 12345678901234567.89},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParseDecimalText(c.text), c.value) << c.text.toStdString();
    // The text form keeps the trailing zero that the double loses.
    EXPECT_EQ(KeepDigitsAndDot(QStringLiteral("￥-1,234.50元")), "1234.50");
}

TEST(TextUtils, SanitizeFileNameRemovesReservedCharacters)
{
    // Slash, colon, question mark, pipe, star, quote, backslash, angle brackets and control
    // characters are removed. Dots are kept unless the name is nothing but dots, possibly followed
    // by a separator; such a name becomes empty.
    QString name = R"(a/b:c?.jpg)";
    SanitizeFileName(name);
    EXPECT_EQ(name, "abc.jpg");
    name = QStringLiteral(R"(发票|*"\<>.pdf)");
    SanitizeFileName(name);
    EXPECT_EQ(name, QStringLiteral("发票.pdf"));
    name = QStringLiteral("../a\nb\t\x7f");
    SanitizeFileName(name);
    EXPECT_EQ(name, QStringLiteral("..ab"));
    for (QString dots :
         {QStringLiteral("."), QStringLiteral(".."), QStringLiteral("./"), QStringLiteral("..\\")}) {
        SanitizeFileName(dots);
        EXPECT_EQ(dots, QString());
    }
}

TEST(TextUtils, FitFileNameKeepsWholeCharactersWithin255Bytes)
{
    // 120 characters at 3 bytes are 360 bytes. 85 of them fill exactly 255. With ".xlsx" (5
    // bytes), 83 fit (249 + 5 = 254), because 84 would need 257. The suffix is counted but not
    // returned.
    const QString cjk(120, QChar(0x53D1)); // 3 bytes each
    EXPECT_EQ(FitFileName(cjk), QString(85, QChar(0x53D1)));
    EXPECT_EQ(FitFileName(cjk, QStringLiteral(".xlsx")), QString(83, QChar(0x53D1)));
    EXPECT_EQ(FitFileName(QStringLiteral("short"), QStringLiteral(".pdf")), QStringLiteral("short"));
    // A character outside the basic plane (4 bytes, two UTF-16 units) is kept or dropped whole.
    const QString emoji = QString(63, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("bcd");
    // 63 + 189 = 252 bytes, and the 4-byte character would make 256, so it is dropped. The "bcd"
    // after it is dropped too. With 188 the total is exactly 255, so the character stays as two
    // UTF-16 units: 63 + 2 = 65.
    const QString fitted = FitFileName(emoji, QString(189, u'x'));
    EXPECT_EQ(fitted, QString(63, u'a'));
    EXPECT_EQ(FitFileName(emoji, QString(188, u'x')).size(), 65);
}

TEST(TextUtils, CheckMobileNumber)
{
    // The message is only written on failure; a valid number leaves it untouched.
    for (const QString& good : QStringList{"13800138000", "19912345678"}) {
        QString message = "untouched";
        EXPECT_TRUE(CheckMobileNumber(good, message)) << good.toStdString();
        EXPECT_EQ(message, "untouched");
    }
    // The cases reject a second digit of 2, ten or twelve digits, empty text, a trailing newline
    // and a full-width digit.
    for (const QString& bad : QStringList{"12800138000", "1380013800", "138001380001", "", "13800138000\n",
                                          QStringLiteral("１3800138000")}) {
        QString message;
        EXPECT_FALSE(CheckMobileNumber(bad, message)) << bad.toStdString();
        EXPECT_EQ(message, QStringLiteral("手机号格式不正确"));
    }
}

TEST(TextUtils, HeaderFieldKeys)
{
    // The keys in the first list are not header keys, but only in this exact case: "remarks" is
    // not one, while "Remarks" is. The empty key also counts as a header key.
    for (const QString& key :
         QStringList{"commodityName", "quantity_unit", "flightNumber", "notes", "remarks", "to"})
        EXPECT_FALSE(IsHeaderFieldKey(key)) << key.toStdString();
    for (const QString& key : QStringList{"invoiceCode", "Remarks", "amountTax", ""})
        EXPECT_TRUE(IsHeaderFieldKey(key)) << key.toStdString();
}

TEST(TextUtils, GetFlatFieldValueTakesTheFirstItemOfThatName)
{
    // The value is the rest of the item after the name, later colons included.
    EXPECT_EQ(GetFlatFieldValue("a:1&0_0&b:2:3", "b"), "2:3");
    EXPECT_EQ(GetFlatFieldValue("a:1&0_0&b:2:3", "c"), "");
    EXPECT_EQ(GetFlatFieldValue("a:1&0_0&a:2", "a"), "1");
    // Items split only on "&0_0&", so "&&" stays inside the value.
    EXPECT_EQ(GetFlatFieldValue("a:1&0_0&b:9&&", "b"), "9&&");
    EXPECT_EQ(GetFlatFieldValue("", "a"), "");
    // A name ends at the item's first ":"; an item without one has no name, which only the empty
    // name matches.
    EXPECT_EQ(GetFlatFieldValue("ab&0_0&ab:1", "ab"), "1");
    EXPECT_EQ(GetFlatFieldValue("a:b:1", "a:b"), "");
    EXPECT_EQ(GetFlatFieldValue("a&0_0&b:1", "a&0_0&b"), "");
    // "x" has no colon, so its name is empty and the whole item is its value; it comes first, so
    // it wins over ":v".
    EXPECT_EQ(GetFlatFieldValue("x&0_0&:v", ""), "x");
    EXPECT_EQ(GetFlatFieldValue("x:1&0_0&:v", ""), "v");
    // The trailing delimiter leaves no empty item to match, as with SplitString.
    EXPECT_EQ(GetFlatFieldValue("x:1&0_0&", ""), "");
}

TEST(TextUtils, GetInvoiceBaseFieldTextReadsTheRecordsOwnFields)
{
    // Of these fields, collectionType is read through a table (5 gives an image-entry label),
    // while inputType reads the inputTypeDesc text rather than its number.
    InvoiceRecord record;
    record.collectionType = 5;
    record.inputType = 1;
    record.inputTypeDesc = QStringLiteral("扫描仪录入");
    record.operator_ = QStringLiteral("王五");
    record.trueAmount = "12.50";
    record.checkCode = "123456";
    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"collectionType", "图片录入"}, {"inputType", "扫描仪录入"}, {"operator", "王五"},
        {"trueAmount", "12.50"},        {"checkCode", "123456"},     {"cause", ""},
    };
    for (const auto& c : cases) {
        QString text = "untouched";
        EXPECT_TRUE(GetInvoiceBaseFieldText(record, c.key, text)) << c.key;
        EXPECT_EQ(text.toStdString(), c.text) << c.key;
    }
    QString text = "untouched";
    // Keys are matched case-sensitively. An unknown key returns false and leaves the text as it
    // was, while a known but empty field such as "cause" returns true.
    EXPECT_FALSE(GetInvoiceBaseFieldText(record, "invoiceCode", text));
    EXPECT_FALSE(GetInvoiceBaseFieldText(record, "Operator", text));
    EXPECT_EQ(text, "untouched");
}

TEST(TextUtils, WtofAndParseDecimalTextRoundShortAndLongDecimalsAsStrtodDoes)
{
    // Short plain decimals are read without strtod: each must come out the same to the bit.
    QStringList texts{"0.07",
                      "0.57",
                      "-0.0",
                      "0.1",
                      "0.3",
                      "+2.675",
                      "12.",
                      ".5",
                      "1e3",
                      "5E-1",
                      "123456789012345",
                      "1234567890123456",
                      "12345678901234.5",
                      "9007199254740993",
                      "0.000000000000001",
                      "0.1234567890123456",
                      "-99999999999999.9",
                      "1130.00kg",
                      "1.2.3",
                      "+.5",
                      "-.",
                      " 7.25",
                      "7.25 ",
                      "-"};
    // A fixed seed makes the 20000 pseudo-random texts the same on every run.
    quint64 seed = 12345;
    for (int k = 0; k < 20000; ++k) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top four bits give 0 to 15, so 1 to 16 digits.
        const int digits = 1 + int(seed >> 60);             // 1 to 16
        const int point = int((seed >> 40) % (digits + 1)); // digits before the point
        QString text =
            QString::number((seed >> 8) % 10000000000000000ULL).rightJustified(16, u'0').right(digits);
        text.insert(point, u'.');
        texts.append((seed & 1) ? u'-' + text : text);
        // The same digits read while every other character is ignored, the sign included.
        const double unsigned_ = std::strtod(text.toLatin1().constData(), nullptr);
        // ParseDecimalText drops the added "-" and "%", so its result must match strtod of the
        // unsigned digits exactly.
        EXPECT_EQ(std::bit_cast<quint64>(ParseDecimalText(u'-' + text + u'%')),
                  std::bit_cast<quint64>(unsigned_))
            << text.toStdString();
    }
    // _wtof must agree with strtod on every text: signs, exponents, trailing units, repeated
    // points, a leading space and lone signs included.
    for (const QString& text : texts) {
        const double expected = std::strtod(text.toLatin1().constData(), nullptr);
        EXPECT_EQ(std::bit_cast<quint64>(_wtof(text)), std::bit_cast<quint64>(expected))
            << text.toStdString();
    }
}
