/*
 * Tests FormatCaptureRow and SummarizeGoods without a view. Each case builds an InvoiceRecord,
 * formats it against a small column list, and checks the cell texts by column number, the tooltip
 * and the row colour. The column list starts at column 2, so its keys land on the constants below,
 * while column 1 holds the mark and column 2 the row number passed in.
 */
#include "capture/CaptureRowFormat.h"

#include <gtest/gtest.h>

namespace {

// Builds a shown column whose caption equals its key, so cells are found by the English field name
// alone.
TitleFieldInfo Column(const char* key)
{
    TitleFieldInfo column;
    column.FieldNameEN = QString::fromLatin1(key);
    column.FieldNameCN = column.FieldNameEN;
    column.bShow = 1;
    return column;
}

// Columns 2.. in this order.
const QList<TitleFieldInfo> kColumns{Column("index"),     Column("examineState"), Column("goods"),
                                     Column("pushState"), Column("invoiceLists"), Column("invoiceType")};
// kColumns starts at column 2: index is 2, examineState 3, goods 4, and so on up to invoiceType 7.
constexpr int kState = 3, kGoods = 4, kPush = 5, kLists = 6, kType = 7;

InvoiceRecord Record(int state)
{
    InvoiceRecord r;
    r.examineState = state;
    return r;
}

InvoiceFieldItem Field(const char* key, const QString& value)
{
    InvoiceFieldItem item;
    item.CloudName = QString::fromLatin1(key);
    item.value = value;
    return item;
}

} // namespace

TEST(CaptureRowFormat, StateColoursAndTips)
{
    SystemSettingInfo settings;
    InvoiceRecord failed = Record(1);
    // Only the failed record gets a tip, the text of its entry marked 2. The suspect record's
    // entry marked 2 gives no tip, so the tip depends on the state as well.
    failed.linkInfo = {{1, "a", "fine"}, {2, "b", "查验不通过"}};
    InvoiceRecord suspect = Record(5);
    suspect.linkInfo = {{2, "a", "x"}};
    const struct {
        InvoiceRecord record;
        QString text, tip;
        QColor color;
    } cases[] = {
        {Record(9), "", "", kCaptureBlack},
        {suspect, "疑似错票", "", kCaptureOrange},
        {failed, "审核失败", "查验不通过", kCaptureRed},
        {Record(2), "审核成功", "", kCaptureBlack},
    };
    for (const auto& c : cases) {
        // Row number 7 lands in column 2 as text in every case. State 9 gives an empty state cell
        // in black.
        const CaptureRowView view = FormatCaptureRow(c.record, kColumns, 7, settings);
        EXPECT_EQ(view.cells.value(kState), c.text);
        EXPECT_EQ(view.tip, c.tip);
        EXPECT_EQ(view.color, c.color) << c.text.toStdString();
        EXPECT_EQ(view.stateColumn, kState);
        EXPECT_EQ(view.cells.value(2), "7");
    }
}

TEST(CaptureRowFormat, AttachmentMarkValuesAndUploadState)
{
    SystemSettingInfo settings;
    settings.vecInvoiceType = {{"增值税专用发票", 1, {}}, {"专票", 1, {}}};
    InvoiceRecord r = Record(2);
    r.invoiceType = 1;
    r.annexid = "4,5";
    r.uploadState = "-1&&&失败";
    r.fields = {Field("goods", QString(100, u'a'))};
    // With type 1 and attachments listed, column 1 shows the mark. Goods of 100 characters still
    // get "..." appended. With push off, the push cell stays empty even though an upload state is
    // stored.
    CaptureRowView view = FormatCaptureRow(r, kColumns, 1, settings);
    EXPECT_EQ(view.cells.value(1), "☄");
    EXPECT_EQ(view.cells.value(kType), "专票"); // the last match of the type table
    EXPECT_EQ(view.cells.value(kGoods), QString(100, u'a') + "...");
    EXPECT_EQ(view.cells.value(kPush), ""); // push off
    EXPECT_EQ(view.color, kCaptureBlack);

    settings.upLoadSetting.SelectState = 1;
    r.invoiceType = 101;
    r.fields = {Field("goods", QString(300, u'b'))};
    // With push on and type 101, the mark is gone and the push cell shows the text after "&&&".
    // Goods of 300 characters are cut to 250 with "..." appended.
    view = FormatCaptureRow(r, kColumns, 1, settings);
    EXPECT_FALSE(view.cells.contains(1));
    EXPECT_EQ(view.cells.value(kPush), "失败");
    EXPECT_EQ(view.color, kCaptureOrange); // the upload column comes after the state column
    EXPECT_EQ(view.cells.value(kGoods), QString(250, u'b') + "...");
}

TEST(CaptureRowFormat, GoodsSummary)
{
    const QString shortText = "commodityName:纸&0_0&amount:1.00&&commodityName:笔&0_0&amount:&&";
    // Entries end at "&&" and fields split at "&0_0&". Each key becomes its caption, an empty
    // amount shows as a space, and each entry ends with ";".
    EXPECT_EQ(SummarizeGoods(shortText), "货物或应税劳务名称:纸,金额:1.00;货物或应税劳务名称:笔,金额: ;");

    QString longText;
    for (int i = 0; i < 20; ++i)
        longText += "commodityName:办公用品一批&0_0&amount:100.00&&";
    // Twenty entries are too long, so the summary is cut somewhere from 150 to 169 characters and
    // "......" is appended.
    const QString summary = SummarizeGoods(longText);
    EXPECT_TRUE(summary.endsWith("......"));
    EXPECT_GE(summary.size() - 6, 150);
    EXPECT_LT(summary.size() - 6, 150 + 20);

    InvoiceRecord r = Record(2);
    r.fields = {Field("invoiceLists", shortText)};
    EXPECT_EQ(FormatCaptureRow(r, kColumns, 1, {}).cells.value(kLists), SummarizeGoods(shortText));
}

TEST(CaptureRowFormat, ThePreTaxAmountShowsTwoDecimalsWhenItIsANumber)
{
    SystemSettingInfo settings;
    const QList<TitleFieldInfo> columns{Column("totalAmount")};
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"0.0", "0.00"}, {"8849.56", "8849.56"}, {"12", "12.00"}, {"", ""}, {"免税", "免税"}};
    for (const auto& c : cases) {
        InvoiceRecord attachment = Record(2);
        attachment.invoiceType = 101;
        attachment.totalAmount = QString::fromUtf8(c.stored);
        EXPECT_EQ(FormatCaptureRow(attachment, columns, 1, settings).cells.value(2),
                  QString::fromUtf8(c.shown))
            << c.stored;
    }
}
