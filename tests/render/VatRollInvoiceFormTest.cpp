/*
 * Checks the roll VAT invoice: its narrow strip and goods rows on the input page, the parsing and
 * number formatting of goods cells, an empty record, and how the strip is fitted into wide, tall,
 * exact and tiny export areas. Roll swaps the goods text of the sample record, and GoodsTexts
 * picks the black goods entries out of the draw log by their vertical position.
 */
#include "RenderTestSupport.h"

#include "render/kit/DrawLog.h"
#include "render/pages/VirtualInvoiceExport.h"

namespace {

class VatRollInvoiceFormTest : public RenderTest {
protected:
    // Replaces the value of every invoiceLists item; the rest of the sample is kept.
    static InvoiceRecord Roll(const QString& goods)
    {
        InvoiceRecord record = SampleRecord("vat-roll.jpg");
        for (InvoiceFieldItem& item : record.fields)
            if (item.CloudName == QLatin1String("invoiceLists"))
                item.value = goods;
        return record;
    }
};

// The text entries drawn at or below the goods heading's row and above the footer.
QList<DrawLogEntry> GoodsTexts(const DrawLog& log, int from, int to)
{
    QList<DrawLogEntry> found;
    // Keeps text and wrapped ops whose top lies in [from, to) and whose colour is black.
    for (const DrawLogEntry& e : log.entries)
        if ((e.op == QLatin1String("text") || e.op == QLatin1String("wrapped")) && e.box.top >= from &&
            e.box.top < to && e.colour == QColor(0, 0, 0))
            found.append(e);
    return found;
}

} // namespace

TEST_F(VatRollInvoiceFormTest, StripAndGoodsRows)
{
    const QString longName = QString(10, QChar(u'饮'));
    ScopedDrawLog log;
    RenderInputPage(
        Roll(QStringLiteral("commodityName:A:B&0_0&quantity:2&0_0&unitPrice:10.5&0_0&amount:21&&&&"
                            "commodityName:") +
             longName + QStringLiteral("&&commodityName:next&0_0&quantity:x&0_0&unitPrice&&")));
    const QList<DrawLogEntry> fills = log.log.Ops(QStringLiteral("fill"));
    ASSERT_EQ(fills.size(), 1);
    EXPECT_EQ(fills[0].box, (GdiRect{374, 5, 626, 594}));
    const QList<DrawLogEntry> rows = GoodsTexts(log.log, 266, 500);
    // Four entries per goods line, in the order name, price, quantity and amount. The input gives
    // four lines: the first, an empty line made by the extra &&, the long name, and "next".
    ASSERT_EQ(rows.size(), 16);
    // From "A:B" only the part between the first and second colon is drawn.
    EXPECT_EQ(rows[0].text, QStringLiteral("A"));
    EXPECT_EQ(rows[0].box.top, 266);
    EXPECT_EQ(rows[1].text, QStringLiteral("10.50"));
    EXPECT_EQ(rows[2].text, QStringLiteral("2.00"));
    EXPECT_EQ(rows[3].text, QStringLiteral("21.00"));
    EXPECT_EQ(rows[4].text, QString());
    EXPECT_EQ(rows[4].box.top, 266 + 19) << "an empty row still takes trunc(0.8u)";
    EXPECT_EQ(rows[8].text, longName);
    // The row unit is 24 pixels, so a one-line row advances trunc(0.8·24) = 19 and a two-line row
    // trunc(1.6·24) = 38.
    EXPECT_EQ(rows[8].box.height(), 2 * 24);
    EXPECT_EQ(rows[12].box.top, rows[8].box.top + 38) << "a two-line name advances trunc(1.6u)";
    EXPECT_EQ(rows[13].text, QString()) << "a cell without a colon is skipped";
    // The non-numeric quantity "x" prints as 0.00; numbers are printed with two decimals.
    EXPECT_EQ(rows[14].text, QStringLiteral("0.00"));

    log.log.entries.clear();
    const InvoiceRecord record = Roll(QStringLiteral("commodityName:next&0_0&quantity:x&0_0&unitPrice&&"));
    RenderVirtualInvoiceImage(record, {}, {1000, 600}, VirtualImageCaller::Details);
    EXPECT_TRUE(log.log.Texts().contains(QStringLiteral("0.00")));
    // On the management side the bare price cell is read as empty, so 0.00 appears twice.
    EXPECT_EQ(log.log.Texts().count(QStringLiteral("0.00")), 2)
        << "the management side reads the bare cell as empty";
}

TEST_F(VatRollInvoiceFormTest, EmptyRecordShowsCaptionsAndNoGoods)
{
    InvoiceRecord record;
    record.invoiceType = 11;
    ScopedDrawLog log;
    RenderInputPage(record);
    EXPECT_EQ(log.log.Texts().first(), QStringLiteral("增值税普通发票"));
    EXPECT_TRUE(log.log.Ops(QStringLiteral("wrapped")).size() == 2) << "the two names only, no goods row";
}

TEST_F(VatRollInvoiceFormTest, FitsWideTallAndExactAreas)
{
    // 760x1778 is exactly the 76:177.8 proportion; the 20x10 area is too small to hold text.
    for (const QSize size : {QSize(1000, 300), QSize(300, 1000), QSize(760, 1778), QSize(20, 10)}) {
        ScopedDrawLog log;
        RenderVirtualInvoiceImage(SampleRecord("vat-roll.jpg"), {}, size, VirtualImageCaller::Details);
        const GdiRect strip = log.log.Ops(QStringLiteral("fill"))[0].box;
        // The strip keeps the 76:177.8 proportion within 0.01, and within 1.0 for the tiny area,
        // where rounding dominates. The max guards against a zero height.
        EXPECT_NEAR(double(strip.width()) / std::max(1, strip.height()), 76 / 177.8,
                    size.width() < 50 ? 1.0 : 0.01);
        // The strip is centred to within one pixel on both axes.
        EXPECT_NEAR(strip.left, size.width() - strip.right, 1);
        EXPECT_NEAR(strip.top, size.height() - strip.bottom, 1);
        if (size.width() < 50) {
            for (const DrawLogEntry& e : log.log.Ops(QStringLiteral("text")))
                EXPECT_TRUE(e.box.isEmpty());
        }
    }
}
