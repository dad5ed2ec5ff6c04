/*
 * Renders the quota invoice form and checks its texts and boxes through the draw log. Quota builds
 * a record from the sample with only the amount replaced. The tests cover the amount written in
 * capitals, the bare labels of an empty record, and the rule that an export sized to the on-screen
 * frame reproduces the paint operations moved to the origin.
 */
#include "RenderTestSupport.h"

#include "render/kit/DrawLog.h"
#include "render/pages/CPageBillManageShowVirtualImage.h"
#include "render/pages/VirtualInvoiceExport.h"

#include <QPainter>

namespace {

class QuotaInvoiceFormTest : public RenderTest {
protected:
    static InvoiceRecord Quota(const QString& amount)
    {
        InvoiceRecord record = SampleRecord("quota.jpg");
        // Every amountTax field takes the given amount, and every other field keeps the sample's
        // value.
        for (InvoiceFieldItem& item : record.fields)
            if (item.CloudName == QLatin1String("amountTax"))
                item.value = amount;
        return record;
    }
};

} // namespace

TEST_F(QuotaInvoiceFormTest, AmountInCapitalsAndTheSampleTexts)
{
    ScopedDrawLog log;
    const QImage image = RenderInputPage(Quota(QStringLiteral("100")));
    const DrawLogEntry* amount = log.log.FindText(QStringLiteral("壹佰圆整"));
    ASSERT_NE(amount, nullptr);
    // Frame (20,11)-(980,588): H 577, y 0.6 = 357, y 0.75 = 443.
    EXPECT_EQ(amount->box, (GdiRect{20, 357, 980, 443}));
    // The font height of 43 is half of the band's 86 pixels, which run from 357 to 443.
    EXPECT_EQ(amount->font.pixelHeight(), 43);
    // Ink inside the box shows that the capitals were actually drawn and not merely logged.
    EXPECT_GT(InkInside(image, amount->box), 50);
    EXPECT_NE(log.log.FindText(QStringLiteral("江苏通用定额发票")), nullptr);
    EXPECT_NE(log.log.FindText(QStringLiteral("发票代码：132001871320")), nullptr);

    log.log.entries.clear();
    RenderInputPage(Quota(QStringLiteral("-5")));
    // Index 4 is the amount slot, as the label list in the next test shows, and a negative amount
    // leaves it empty.
    EXPECT_EQ(log.log.Texts()[4], QString());
}

TEST_F(QuotaInvoiceFormTest, EmptyRecordShowsBareLabels)
{
    InvoiceRecord record;
    record.invoiceType = 23;
    ScopedDrawLog log;
    RenderInputPage(record);
    EXPECT_EQ(log.log.Texts(),
              (QStringList{"通用定额发票", "发票联", "发票代码：", "发票号码：", "", "(加盖发票专用章有效)",
                           "工商登记号：***************", "国税沪字：***************"}));
}

TEST_F(QuotaInvoiceFormTest, ExportIntoThePaintFramesSizeIsThePaintDrawingMoved)
{
    const InvoiceRecord record = Quota(QStringLiteral("20.00"));
    CPageBillManageShowVirtualImage page;
    page.resize(1000, 600);
    page.SetBillInfo(record);
    ScopedDrawLog log;
    QImage canvas(page.size(), QImage::Format_ARGB32_Premultiplied);
    page.render(&canvas);
    const QList<DrawLogEntry> painted = log.log.entries;
    // The first painted operation is the frame rectangle, and its box gives both the export size
    // and the offset.
    ASSERT_EQ(painted[0].op, QStringLiteral("rectangle"));
    const GdiRect frame = painted[0].box;
    log.log.entries.clear();
    RenderVirtualInvoiceImage(record, {}, {frame.width(), frame.height()}, VirtualImageCaller::Details);
    ASSERT_EQ(log.log.entries.size(), painted.size());
    for (int i = 0; i < painted.size(); ++i) {
        // Each painted box is moved by the frame's top-left corner, so the export's boxes must
        // match the paint boxes relative to the frame.
        GdiRect moved = painted[i].box;
        moved = {moved.left - frame.left, moved.top - frame.top, moved.right - frame.left,
                 moved.bottom - frame.top};
        EXPECT_EQ(log.log.entries[i].box, moved) << i;
        EXPECT_EQ(log.log.entries[i].text, painted[i].text);
    }
}
