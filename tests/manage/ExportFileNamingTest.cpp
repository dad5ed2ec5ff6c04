/*
 * Tests how export files are named: fixed names ending in the server date, default image names
 * numbered by position, custom names built from a type's chosen fields, and the cleaning that
 * keeps each name a single file-system entry. The fixture pins the server date before each test
 * and resets the export settings after. This matters because several tests write the global
 * settings and the current user.
 */
#include "ManageTestSupport.h"

#include "cloud/UserInfo.h"
#include "core/config/SystemSettingInfo.h"
#include "manage/export/ExportFileNaming.h"

#include <gtest/gtest.h>

namespace {

using qvtest::Field;

class ExportFileNamingTest : public ::testing::Test {
protected:
    void SetUp() override { qvtest::FixServerDate(); }
    void TearDown() override { qvtest::ResetExportSettings(); }

    static InvoiceRecord Record(int type, const QList<InvoiceFieldItem>& fields = {})
    {
        InvoiceRecord r;
        r.invoiceType = type;
        r.fields = fields;
        return r;
    }
    static void UseNaming(const ExportTemplateInfo& naming)
    {
        // Replaces the by-type naming templates in the global settings with this single one.
        g_SystemSetting.vecExportTemplateByType = {naming};
    }
};

TEST_F(ExportFileNamingTest, FixedNamesCarryTheServerDate)
{
    EXPECT_EQ(TemplateFileName(QStringLiteral("A")), QStringLiteral("A_20250808"));
    // Template names come from the cloud service: no sub-folder, no hidden file.
    EXPECT_EQ(TemplateFileName(QStringLiteral("a/b")), QStringLiteral("ab_20250808"));
    EXPECT_EQ(TemplateFileName(QStringLiteral("../.x")), QStringLiteral("x_20250808"));
    EXPECT_EQ(NoTemplateFileName(), QStringLiteral("未选择模板_20250808"));
    EXPECT_EQ(GoodsDetailFileName(), QStringLiteral("货物明细_20250808"));
    EXPECT_EQ(InvoiceDetailFileName(), QStringLiteral("发票明细_20250808"));
    EXPECT_EQ(MultiPageFileName(), QStringLiteral("发票影像_20250808"));
}

TEST_F(ExportFileNamingTest, DefaultNamesByPositionStopAfterFiftyCharacters)
{
    // Four records but only three names: the list stops once it passes fifty characters. Each name
    // is the default prefix, the date and a four-digit position.
    const QList<InvoiceRecord> four(4, Record(1));
    EXPECT_EQ(BuildSingleFileNames(four),
              QStringLiteral("发票影像_202508080001、发票影像_202508080002、发票影像_202508080003"));
    EXPECT_EQ(BuildSingleFileNames({}), QString());
}

TEST_F(ExportFileNamingTest, CustomNamesOnlyForTypesWithFields)
{
    const QList<InvoiceFieldItem> byNumber{Field("invoiceNumber", "发票号码")};
    // Type 1 names by invoice number. Type 4 has an empty field list and type 20 has no entry, so
    // both fall back to the default name for their position.
    UseNaming(qvtest::NamingTemplate({{1, byNumber}, {4, {}}}));
    const QList<InvoiceRecord> records{Record(1, {Field("invoiceNumber", "发票号码", "N1")}), Record(4),
                                       Record(20)};
    EXPECT_EQ(BuildSingleFileNames(records),
              QStringLiteral("N1、发票影像_202508080002、发票影像_202508080003"));

    // Default naming mode: the fields are not used.
    ExportTemplateInfo byDefault = qvtest::NamingTemplate({{1, byNumber}});
    // Setting isByGoodsExport puts the naming template into default mode, even though type 1 has
    // fields.
    byDefault.isByGoodsExport = true;
    UseNaming(byDefault);
    EXPECT_EQ(BuildSingleFileNames(records.mid(0, 1)), QStringLiteral("发票影像_202508080001"));
}

TEST_F(ExportFileNamingTest, NameFromFields)
{
    g_CurUser.name = QStringLiteral("导出人");
    g_SystemSetting.vecInvoiceType = {qvtest::InvoiceType(QStringLiteral("增值税专用发票"), 1, {})};
    // Publishes the edited global settings before any name is built.
    PublishSystemSetting();
    InvoiceRecord r = Record(1);
    r.createTime = QStringLiteral("2025-08-08 12:30:00");
    r.inputer = QStringLiteral("录入的人");
    InvoiceFieldItem goods =
        Field("invoiceLists", "明细", "commodityName:螺丝&0_0&amount:3&&commodityName:螺母");
    r.fields = {Field("a", "A", "x"),
                Field("b", "B"),
                Field("state", "状态", "2"),
                Field("invoiceType", "类型", "1"),
                goods,
                Field("long", "长", QString(40, u'长')),
                Field("bad", "坏", "../a\nb")};
    // Values are joined with "_" in field order, and an empty value leaves its separator only
    // after text already written: {a,b} gives "x_" but {b,a} gives "x". createTime loses its
    // colons, inputer comes from the current user, commodityName reads the first goods row, long
    // values are cut to 30 characters, and a newline or path parts are removed.
    struct Case {
        QStringList keys;
        QString expected;
    } cases[] = {
        {{"a", "b"}, "x_"},
        {{"b", "a"}, "x"},
        {{"state"}, "作废"},
        {{"invoiceType"}, "增值税专用发票"},
        {{"createTime"}, "2025-08-08 123000"},
        {{"inputer"}, "导出人"},
        {{"commodityName"}, "螺丝"},
        {{"long"}, QString(30, u'长')},
        {{"bad"}, "ab"},
        {{"missing"}, ""},
    };
    for (const Case& c : cases) {
        QList<InvoiceFieldItem> fields;
        for (const QString& key : c.keys)
            fields.append(Field(key, key));
        EXPECT_EQ(BuildFileNameFromFields(r, fields), c.expected) << c.keys.join(',').toStdString();
    }
    // For naming, state 3 gets its own word, while empty, 1 and 7 all give the same word.
    for (const auto& [value, text] : {std::pair{"", "正常"}, {"1", "正常"}, {"3", "红冲"}, {"7", "正常"}}) {
        r.fields = {Field("state", "状态", value)};
        EXPECT_EQ(BuildFileNameFromFields(r, {Field("state", "状态")}), text) << value;
    }
}

TEST_F(ExportFileNamingTest, NameFromFieldsFitsAFileSystemName)
{
    InvoiceRecord r = Record(1);
    QList<InvoiceFieldItem> fields;
    for (int i = 0; i < 4; ++i) {
        const QString key = QStringLiteral("k%1").arg(i);
        // Four values of 30 repeated characters, joined by underscores, run past 255 UTF-8 bytes.
        // The name is cut to between 252 and 255 bytes.
        r.fields.append(Field(key, key, QString(30, QChar(0x7968))));
        fields.append(Field(key, key));
    }
    const QString name = BuildFileNameFromFields(r, fields);
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_GE(name.toUtf8().size(), 252);
    // The first value is kept whole and followed by its separator.
    EXPECT_TRUE(name.startsWith(QString(30, QChar(0x7968)) + u'_'));

    // A name that would lead out of the folder falls back to the default name; leading dots go.
    UseNaming(qvtest::NamingTemplate({{1, {Field("dots", "点")}}}));
    // A value of only ".." cleans to nothing, so the default name is used; "../../x" keeps just
    // "x".
    r.fields = {Field("dots", "点", "..")};
    EXPECT_EQ(BuildSingleFileNames({r}), QStringLiteral("发票影像_202508080001"));
    r.fields = {Field("dots", "点", "../../x")};
    EXPECT_EQ(BuildSingleFileNames({r}), QStringLiteral("x"));
}

} // namespace
