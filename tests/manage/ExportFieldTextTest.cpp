/*
 * Tests the text helpers of the export. They walk flattened detail text split on "&&", turn coded
 * field values into words, join a detail column across goods lines and read the columns kept on
 * the record itself. Each case builds its fields with the shared Field helper and compares the
 * helper's output with the expected text. A failing case prints its input.
 */
#include "ManageTestSupport.h"

#include "manage/export/ExportFieldText.h"

#include <gtest/gtest.h>

namespace {

using qvtest::Field;

TEST(ExportFieldText, FlatRowCountsAndWalks)
{
    // Each case pairs a flat text with its row count and the rows FlatRows walks out. A single
    // trailing "&" is dropped and empty text still counts as one row. In a run of three "&", the
    // odd one stays at the front of the next row, so "a&&&b" walks to "a", "&b", "".
    const struct {
        const char* text;
        int rows;
        QStringList walk;
    } cases[] = {
        {"", 1, {""}},
        {"a&&b&&c", 3, {"a", "b", "c"}},
        {"&&", 2, {"", ""}},
        {"a&&&b", 3, {"a", "&b", ""}},
        {"a&&&&b", 4, {"a", "", "b", ""}},
        {"a&", 1, {"a"}},
        {"a&&b&", 2, {"a", "b"}},
        {"&&&", 3, {"", "", ""}},
        {"x&&&&&y", 5, {"x", "", "&y", "", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountFlatRows(QString::fromUtf8(c.text)), c.rows) << c.text;
        EXPECT_EQ(FlatRows(QString::fromUtf8(c.text)), c.walk) << c.text;
    }
    QString rest;
    // The first row comes back and the rest is left with a trailing separator, so "&&x" gives an
    // empty row and "x&&" as the rest.
    EXPECT_EQ(TakeFirstFlatRow(QStringLiteral("&&x"), rest), QString());
    EXPECT_EQ(rest, QStringLiteral("x&&"));
    // An empty detail text gives an empty first row and an empty rest.
    EXPECT_EQ(TakeFirstDetailRow(QString(), rest), QString());
    EXPECT_EQ(rest, QString());
}

TEST(ExportFieldText, CodedValuesBecomeWords)
{
    const QList<InvoiceTypeFields> types{qvtest::InvoiceType(QStringLiteral("增值税电子普通发票"), 10, {})};
    const auto text = [&types](const QString& key, const QList<InvoiceFieldItem>& fields,
                               bool capture = true) {
        QString result;
        GetExportFieldText(key, result, fields, types, capture);
        return result;
    };
    // Coded keys such as state and signatureFlag map known codes to words and anything else to
    // empty text. Keys without a mapping, such as salesName, pass the value through. invoiceType
    // "10a" still finds type 10, while "11" finds no name.
    const struct {
        const char* key;
        const char* value;
        const char* expected;
    } cases[] = {
        {"state", "1", "未作废"},
        {"state", "2", "作废"},
        {"state", "0", ""},
        {"state", "3", ""},
        {"state", "", ""},
        {"isCheck", "否", "否"},
        {"invoiceType", "10a", "增值税电子普通发票"},
        {"invoiceType", "11", ""},
        {"signatureFlag", "1", "是"},
        {"signatureFlag", "0", "否"},
        {"signatureFlag", "2", ""},
        {"salesName", "甲公司", "甲公司"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(c.key, {Field(c.key, "x", QString::fromUtf8(c.value))}), QString::fromUtf8(c.expected))
            << c.key << " " << c.value;
    // With no field for the key, isCheck and uses still give fixed words, while salesName gives
    // empty text.
    EXPECT_EQ(text("isCheck", {}), QStringLiteral("是"));
    EXPECT_EQ(text("uses", {}), QStringLiteral("抵扣"));
    EXPECT_EQ(text("salesName", {}), QString());
    // When the key appears twice, the first field's value is taken, unlike the detail columns
    // below.
    EXPECT_EQ(text("salesName", {Field("salesName", "x", "A"), Field("salesName", "x", "B")}),
              QStringLiteral("A"));
    // The management view leaves the signature flag as it stands.
    EXPECT_EQ(text("signatureFlag", {Field("signatureFlag", "x", "1")}, false), QStringLiteral("1"));
}

// Makes a record of the given type whose only field holds the flat text under the key.
InvoiceRecord WithDetail(int type, const QString& key, const QString& flat)
{
    InvoiceRecord r;
    r.invoiceType = type;
    r.fields = {Field(key, "明细", flat)};
    return r;
}

TEST(ExportFieldText, DetailColumnsJoinLinesAndTurnRatesIntoPercents)
{
    const auto column = [](const QString& key, const InvoiceRecord& record) {
        QString result;
        GetDetailColumnText(key, result, record);
        return result;
    };
    // For type 1, each goods line's rate is joined by commas, and decimals become whole percents
    // (0.09 gives 9%); an empty rate stays empty.
    EXPECT_EQ(column("taxRate", WithDetail(1, "invoiceLists", "taxRate:13%&&taxRate:0.09&&taxRate:")),
              QStringLiteral("13%,9%,"));
    EXPECT_EQ(column("taxRate", WithDetail(1, "invoiceLists", "taxRate:0.07&&taxRate:0.57")),
              QStringLiteral("7%,57%"));
    // Type 35 keeps the decimals as written.
    EXPECT_EQ(column("taxRate", WithDetail(35, "invoiceLists", "taxRate:0.13&&taxRate:0.06")),
              QStringLiteral("0.13,0.06"));
    // Type 3 keeps its rate as a plain taxRate field, read as it stands.
    InvoiceRecord vehicle = WithDetail(3, "taxRate", "13%");
    EXPECT_EQ(column("taxRate", vehicle), QStringLiteral("13%"));
    // For type 27, the flights list gives one value per row: the from cell of each.
    EXPECT_EQ(column("from", WithDetail(27, "flights", "from:A&0_0&to:B&&from:B&0_0&to:A")),
              QStringLiteral("A,B"));
    // Scalar types read the last field of the key.
    InvoiceRecord train = WithDetail(20, "seat", "一等座");
    train.fields.append(Field("seat", "座位", "二等座"));
    EXPECT_EQ(column("seat", train), QStringLiteral("二等座"));
}

TEST(ExportFieldText, RecordColumnsComeFromTheRecord)
{
    InvoiceRecord r;
    r.collectionType = 2;
    r.createTime = QStringLiteral("2025-08-08 10:00:00");
    r.checkCode = QStringLiteral("12345");
    r.inputer = QStringLiteral("赵会计");
    const struct {
        const char* key;
        QString expected;
    } cases[] = {{"collectionType", QStringLiteral("扫码枪录入")},
                 {"createTime", r.createTime},
                 {"checkCode", r.checkCode},
                 {"inputer", r.inputer}};
    // Each of the four record-backed keys returns true and writes the record's value, with
    // collectionType 2 turned into words.
    for (const auto& c : cases) {
        QString result;
        EXPECT_TRUE(GetRecordColumnText(result, r, Field(c.key, "x"))) << c.key;
        EXPECT_EQ(result, c.expected);
    }
    // A key not kept on the record returns false and leaves the result string as it was.
    QString untouched = QStringLiteral("keep");
    EXPECT_FALSE(GetRecordColumnText(untouched, r, Field("billingDate", "x")));
    EXPECT_EQ(untouched, QStringLiteral("keep"));
}

} // namespace
