/*
 * Tests the text builders used when an invoice is modified. ElementTextWriter builds ordered JSON
 * objects. BuildModifyElementText produces one member for each field definition from the edited
 * and stored values. The EditorTexts helpers split detail rows and cells and read dates, with set
 * fallbacks.
 */
#include "EntryTestSupport.h"

#include "core/JsonAccess.h"
#include "entry/ElementTextWriter.h"
#include "entry/ModifyElementText.h"
#include "entry/edit/EditorTexts.h"

#include <gtest/gtest.h>

using namespace entrytest;

TEST(ElementTextWriter, KeepsTheOrderAndEscapesKeysAndValues)
{
    ElementTextWriter writer;
    writer.AddText("b", "say \"hi\"\\\n\t");
    writer.AddText("a", "O'Brien");
    // A detail list is an array of objects; an empty row is written as {}.
    writer.AddRows("rows", {{{"k\"", "1"}, {"v", "x"}}, {}});
    const QString text = writer.Text();
    EXPECT_EQ(text,
              QStringLiteral(R"({"b":"say \"hi\"\\\n\t","a":"O'Brien","rows":[{"k\"":"1","v":"x"},{}]})"));
    Json::Value parsed;
    ASSERT_TRUE(JsonParseString(text.toStdString(), parsed));
    EXPECT_EQ(parsed["b"].asString(), "say \"hi\"\\\n\t");
    // A writer with nothing added gives an empty object.
    EXPECT_EQ(ElementTextWriter().Text(), "{}");
}

TEST(ModifyElementText, OneMemberPerDefinitionInDefinitionOrder)
{
    const InvoiceTypeFields type =
        Type("行程单", 38,
             {Def("发票号码", "invoiceNumber"), Def("发票类型", "invoiceType"),
              Def("隐藏", "hiddenKey", 0, 0), Def("没有输入", "noEdit"),
              ListDef("航班", "flights", {"time", "from"}), Def("价税合计", "amountTax")});
    InvoiceRecord record;
    InvoiceFieldItem stored;
    stored.CloudName = "hiddenKey";
    stored.value = "kept";
    record.fields = {stored};
    EditedInvoiceTexts edited;
    // invoiceNumber appears twice; the first edited value is the one sent.
    edited.fields = {{"amountTax", "9.00"}, {"invoiceNumber", "say \"x\""}, {"invoiceNumber", "second"}};
    edited.detailRows = {{{"time", QStringLiteral("08：30")}, {"from", "PEK"}}};

    // invoiceType is taken from the code 38. The hidden field keeps its stored value. noEdit has
    // no edited or stored value and is left out. The full-width colon in 08：30 becomes an ASCII
    // colon.
    const QString text = BuildModifyElementText(type, 38, record, edited);
    EXPECT_EQ(text, QStringLiteral(R"({"invoiceNumber":"say \"x\"","invoiceType":"38","hiddenKey":"kept",)"
                                   R"("flights":[{"time":"08:30","from":"PEK"}],"amountTax":"9.00"})"));
}

TEST(ModifyElementText, AnAttachmentRowSendsItsTypedAmountEvenWhenHidden)
{
    const InvoiceTypeFields type =
        Type("附件", 101, {Def("价税合计", "amountTax", 0, 0), Def("其它", "other", 0, 0)});
    EditedInvoiceTexts edited;
    edited.fields = {{"amountTax", "5.00"}};
    // amountTax is sent even though it is hidden, and the hidden other field is sent as an empty
    // string.
    EXPECT_EQ(BuildModifyElementText(type, 101, InvoiceRecord(), edited),
              R"({"amountTax":"5.00","other":""})");
}

TEST(EditorTexts, DetailCellsKeepEverythingAfterTheFirstColon)
{
    const struct {
        const char* cell;
        const char* key;
        const char* value;
    } cases[] = {{"name:a:b", "name", "a:b"},
                 {"time:08:30", "time", "08:30"},
                 {"time:08:30:15", "time", "08:30:15"},
                 {"remark", "remark", ""},
                 {":x", "", "x"},
                 {"k:", "k", ""}};
    for (const auto& c : cases) {
        // The key is the text before the first colon, and the value is everything after it, colons
        // included. A cell with no colon is a key with an empty value.
        const auto cell = ParseDetailCell(QString::fromLatin1(c.cell));
        ASSERT_TRUE(cell) << c.cell;
        EXPECT_EQ(cell->key, QString::fromLatin1(c.key)) << c.cell;
        EXPECT_EQ(cell->value, QString::fromLatin1(c.value)) << c.cell;
    }
    EXPECT_FALSE(ParseDetailCell(""));
    // Rows are split on && and an empty last piece is dropped. Cells split on &0_0& keep an empty
    // cell in the middle.
    EXPECT_EQ(DetailRows("a&&b&&"), (QStringList{"a", "b"}));
    EXPECT_EQ(DetailCells("a&0_0&&0_0&b"), (QStringList{"a", "", "b"}));
}

TEST(EditorTexts, LegDatesFallBackAndEmptyStaysEmpty)
{
    EXPECT_EQ(LegDateFromText("2023-5-7"), QDate(2023, 5, 7));
    // A zero month or day becomes 1, so 2023-00-00 reads as January 1, 2023.
    EXPECT_EQ(LegDateFromText("2023-00-00"), QDate(2023, 1, 1));
    EXPECT_EQ(LegDateFromText("abc"), QDate(1990, 1, 1));
    // Text that does not parse, or an impossible date, falls back to 1990-01-01. Empty text gives
    // no date.
    EXPECT_EQ(LegDateFromText("2023-02-31"), QDate(1990, 1, 1));
    EXPECT_FALSE(LegDateFromText(""));
    // The field reader still reads 2023.0-5-7 as May 7, 2023, but a year and month alone give no
    // date.
    EXPECT_EQ(FieldDateFromText("2023.0-5-7"), QDate(2023, 5, 7));
    EXPECT_FALSE(FieldDateFromText("2023-5"));
}
