/*
 * Tests the two text forms of export templates. The column form is a comma-separated list of
 * "key#label" pairs parsed into columns. The naming form is a JSON list of invoice types with
 * their indexed fields, built and then read back. The file also checks how goods-line sub-fields
 * are taken from the published invoice-type definitions and attached to a goods-list column. The
 * goods test changes the global settings and resets them before its checks, so later tests see the
 * defaults.
 */
#include "cloud/ExportTemplateForms.h"
#include "core/config/SystemSettingInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(ExportTemplateFormsTest, ColumnFormGivesOneColumnPerPairUntilAnEmptyPiece)
{
    struct Case {
        QString text;
        QStringList keys;
        QStringList labels;
    };
    // In these cases an empty piece ends the list, so "A,,B" keeps only A. When the text begins
    // with a comma, the whole text becomes one column, split at its first "#". A piece with no "#"
    // gets an empty key and the piece as its label. Text after a second "#" stays in the label, a
    // trailing comma is ignored, and an empty text gives no columns.
    const Case cases[] = {
        {"invoiceCode#A,invoiceNumber#B", {"invoiceCode", "invoiceNumber"}, {"A", "B"}},
        {"invoiceCode#A,,invoiceNumber#B", {"invoiceCode"}, {"A"}},
        {",invoiceCode#A,x#B", {",invoiceCode"}, {"A,x#B"}},
        {"label only", {""}, {"label only"}},
        {"a#1,b#2,", {"a", "b"}, {"1", "2"}},
        {"a#1,b,c#3#x", {"a", "", "c"}, {"1", "b", "3#x"}},
        {",", {""}, {","}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        const auto columns = ParseColumnTemplate(c.text);
        QStringList keys, labels;
        for (const InvoiceFieldItem& column : columns) {
            keys << column.CloudName;
            labels << column.FieldName;
            // Every parsed column also carries its label in auxText.
            EXPECT_EQ(column.auxText, column.FieldName);
        }
        EXPECT_EQ(keys, c.keys) << c.text.toStdString();
        EXPECT_EQ(labels, c.labels) << c.text.toStdString();
    }
}

TEST(ExportTemplateFormsTest, ColumnFormSplitsAVeryLongTemplateWhole)
{
    // A hundred thousand pairs check that the whole text is split and that the last pair,
    // "f99999#L99999", still comes through.
    constexpr int kColumns = 100000;
    QStringList pieces;
    for (int i = 0; i < kColumns; ++i)
        pieces.append(QStringLiteral("f%1#L%1").arg(i));
    const auto columns = ParseColumnTemplate(pieces.join(u','));
    ASSERT_EQ(columns.size(), kColumns);
    EXPECT_EQ(columns.last().CloudName, QStringLiteral("f99999"));
    EXPECT_EQ(columns.last().FieldName, QStringLiteral("L99999"));
}

TEST(ExportTemplateFormsTest, NamingFormIsWrittenInOrderWithEscapedTextsAndReadBack)
{
    ExportTemplateItem item;
    item.invoiceType = "4";
    item.name = QStringLiteral("增值税普通发票");
    InvoiceFieldItem field;
    field.nImperSort = 3;
    field.CloudName = "salesName";
    // The label holds quotes and "%1", so the expected text below shows the quotes escaped and the
    // "%1" left as written.
    field.FieldName = QStringLiteral("销方\"简称\" %1");
    item.fields = {field};
    ExportTemplateItem bare;
    bare.invoiceType = "10";
    bare.name = "b";

    // Each field is written as index, then field, then name. A type with no fields still gets an
    // empty "fields" array.
    const QString text = BuildNamingTemplateJson({item, bare});
    EXPECT_EQ(text,
              QStringLiteral(
                  R"([{"invoiceType":"4","name":"增值税普通发票","fields":[{"index":3,"field":"salesName",)"
                  R"("name":"销方\"简称\" %1"}]},{"invoiceType":"10","name":"b","fields":[]}])"));

    const auto parsed = ParseNamingTemplate(text);
    ASSERT_EQ(parsed.size(), 2);
    EXPECT_EQ(parsed[0], item);
    EXPECT_TRUE(parsed[1].fields.isEmpty());
    // Text that is not JSON gives an empty list.
    EXPECT_TRUE(ParseNamingTemplate("not json").isEmpty());
}

TEST(ExportTemplateFormsTest, GoodsLineSubFieldsComeFromTheFirstTypeWithAGoodsList)
{
    auto typeWith = [](const QString& subKey, bool goods) {
        InvoiceTypeFields type;
        InvoiceFieldItem plain;
        plain.CloudName = "invoiceCode";
        type.vecFields.append(plain);
        if (goods) {
            InvoiceFieldItem list;
            list.CloudName = "invoiceLists";
            InvoiceFieldDetail detail;
            detail.CloudName = subKey;
            list.details = {detail};
            type.vecFields.append(list);
        }
        return type;
    };
    // In firstHasIt, the first type's sub-field "unitPrice" wins over the later "tax". In
    // laterHasIt, the first type has no goods list, so the second type's "tax" is used.
    const QList<InvoiceTypeFields> firstHasIt{typeWith("unitPrice", true), typeWith("tax", true)};
    const QList<InvoiceTypeFields> laterHasIt{typeWith("", false), typeWith("tax", true)};
    ASSERT_EQ(GoodsLineDetails(firstHasIt).size(), 1);
    EXPECT_EQ(GoodsLineDetails(firstHasIt)[0].CloudName, "unitPrice");
    ASSERT_EQ(GoodsLineDetails(laterHasIt).size(), 1);
    EXPECT_EQ(GoodsLineDetails(laterHasIt)[0].CloudName, "tax");
    EXPECT_TRUE(GoodsLineDetails({typeWith("", false)}).isEmpty());
    EXPECT_TRUE(GoodsLineDetails({}).isEmpty());

    // ParseColumnTemplate reads the published settings. The definitions are therefore set and
    // published before the call and reset right after it, before any assertion can end the test.
    g_SystemSetting.vecInvoiceType = laterHasIt;
    PublishSystemSetting();
    const auto columns = ParseColumnTemplate("invoiceLists#明细");
    g_SystemSetting = SystemSettingInfo();
    PublishSystemSetting();
    ASSERT_EQ(columns.size(), 1);
    EXPECT_EQ(columns[0].details, GoodsLineDetails(laterHasIt));
}

} // namespace
