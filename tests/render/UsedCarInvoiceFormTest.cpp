/*
 * Checks the used-car invoice form: the positions of its captions, rules and footer on a 1000x600
 * page, that an empty record draws no values, how item keys are matched, and that export fills the
 * whole image without a fill op or margins.
 */
#include "RenderTestSupport.h"

#include "render/kit/DrawLog.h"
#include "render/pages/VirtualInvoiceExport.h"

namespace {

class UsedCarInvoiceFormTest : public RenderTest {};

// The key is taken as Latin-1 and the value as UTF-8.
InvoiceFieldItem Item(const char* key, const char* value)
{
    InvoiceFieldItem item;
    item.CloudName = QString::fromLatin1(key);
    item.value = QString::fromUtf8(value);
    return item;
}

// Keeps only non-empty texts drawn in a colour other than (205,102,0); on an empty record this
// list must be empty.
QStringList Values(const DrawLog& log)
{
    QStringList values;
    for (const DrawLogEntry& e : log.Ops(QStringLiteral("text")))
        if (e.colour != QColor(205, 102, 0) && !e.text.isEmpty())
            values.append(e.text);
    return values;
}

} // namespace

TEST_F(UsedCarInvoiceFormTest, GeometryOfA1000By600Page)
{
    ScopedDrawLog log;
    RenderInputPage(SampleRecord("used-car.jpg"));
    EXPECT_EQ(log.log.FindText(QStringLiteral("发  票  联"))->box.top, 50);
    EXPECT_EQ(log.log.FindText(QStringLiteral("机 打 代 码"))->box.top, 102);
    bool marketRule = false;
    for (const DrawLogEntry& line : log.log.Ops(QStringLiteral("line")))
        marketRule |= line.box == GdiRect{548, 466, 980, 466};
    EXPECT_TRUE(marketRule);
    const DrawLogEntry* footer = log.log.FindText(QStringLiteral("开票单位（盖章）"));
    EXPECT_EQ(footer->box.top, 544);
    EXPECT_EQ(footer->box.bottom, 570);
    EXPECT_EQ(footer->font.pixelHeight(), 14);
    EXPECT_NE(log.log.FindText(QStringLiteral("LFV2A21K8D3012345")), nullptr);
}

TEST_F(UsedCarInvoiceFormTest, EmptyRecordAndKeysOfAnotherCase)
{
    InvoiceRecord record;
    record.invoiceType = 15;
    ScopedDrawLog log;
    RenderInputPage(record);
    EXPECT_TRUE(Values(log.log).isEmpty());
    // The two keys differ only in case, and only the value under the lower-case key is drawn, so
    // key matching is case-sensitive.
    record.fields = {Item("auctionBank", "中国银行"), Item("auctionbank", "工商银行")};
    // The log is cleared so that only the second render is inspected.
    log.log.entries.clear();
    RenderInputPage(record);
    EXPECT_EQ(Values(log.log), QStringList{QStringLiteral("工商银行")});
}

TEST_F(UsedCarInvoiceFormTest, ExportHasNoFillAndNoMargins)
{
    ScopedDrawLog log;
    const QImage image =
        RenderVirtualInvoiceImage(SampleRecord("used-car.jpg"), {}, {1000, 600}, VirtualImageCaller::Details);
    EXPECT_TRUE(log.log.Ops(QStringLiteral("fill")).isEmpty());
    // The form image covers the whole export area, with no margin.
    EXPECT_EQ(log.log.Ops(QStringLiteral("image"))[0].box, (GdiRect{0, 0, 1000, 600}));
    EXPECT_GT(qRed(image.pixel(999, 599)), 200) << "the white of a fresh export";
}
