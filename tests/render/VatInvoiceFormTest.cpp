/*
 * Checks the VAT invoice on both sides, the input page and the management export. The tests cover
 * font heights and where totals go, how g_dDpiScale acts, how unit prices are printed, the switch
 * between goods rows and a list link, the order of watermark, stamp and text, titles, duplicate
 * items, a missing watermark, and reference images. GoodsText and WithGoods build goods text in
 * the cell format the forms read.
 */
#include "RenderTestSupport.h"

#include "core/CodeTables.h"
#include "core/Folders.h"
#include "render/kit/DrawLog.h"
#include "render/kit/FieldValues.h"
#include "render/pages/CPageBillInputShowVirtualImage.h"
#include "render/pages/CPageBillManageShowVirtualImage.h"
#include "render/pages/VirtualInvoiceExport.h"

#include <QPainter>

namespace {

class VatInvoiceFormTest : public RenderTest {};

// Nine goods lines joined as the client flattens them.
QString GoodsText(int lines)
{
    // Cells are joined by &0_0& and each line ends with &&; the line number inside each name lets
    // a row be found in the log.
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("commodityName:货物%1&0_0&unitPrice:1&&").arg(i);
    return text;
}

InvoiceRecord WithGoods(InvoiceRecord record, int lines)
{
    // The goods text is written by position, so the sample record must hold at least 22 fields.
    record.fields[21].value = GoodsText(lines);
    return record;
}

void SetValue(InvoiceRecord& record, const QString& key, const QString& value)
{
    // Every item with that cloud name is set; when none matches, the record is unchanged.
    for (InvoiceFieldItem& item : record.fields)
        if (item.CloudName == key)
            item.value = value;
}

} // namespace

TEST_F(VatInvoiceFormTest, InputFontsAndTotalsSitWhereTheFormPutsThem)
{
    ScopedDrawLog log;
    const QImage image = RenderInputPage(SampleRecord("vat-special.jpg"));
    const DrawLogEntry* code = log.log.FindText(QStringLiteral("发票代码:"));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->font.pixelHeight(), 15);
    const DrawLogEntry* title = log.log.FindText(GetInvoiceTypeName(1));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font.pixelHeight(), 35);
    EXPECT_EQ(log.log.FindText(QStringLiteral("购"))->font.pixelHeight(), 14);

    const DrawLogEntry* total = log.log.FindText(QStringLiteral("¥ 8849.56"));
    ASSERT_NE(total, nullptr);
    // The amount and tax totals sit in fixed boxes side by side on one row, both in (50,97,238).
    EXPECT_EQ(total->box, (GdiRect{740, 407, 836, 427}));
    EXPECT_EQ(total->colour, QColor(50, 97, 238));
    EXPECT_EQ(log.log.FindText(QStringLiteral("¥ 1150.44"))->box, (GdiRect{884, 407, 980, 427}));
    EXPECT_GT(InkInside(image, {740, 407, 836, 427}), 20);
    // Only the price digits as held may appear; a value that moved in the last decimal places
    // would fail here.
    EXPECT_NE(log.log.FindText(QStringLiteral("1769.911504")), nullptr);
    EXPECT_EQ(log.log.FindText(QStringLiteral("1769.911499")), nullptr);
}

TEST_F(VatInvoiceFormTest, ScaleChangesThePointFontsOfTheListOnly)
{
    // TearDown restores the scale. The pixel-sized fonts of the type 1 form must not change at
    // 1.5.
    g_dDpiScale = 1.5;
    ScopedDrawLog log;
    RenderInputPage(SampleRecord("vat-special.jpg"));
    EXPECT_EQ(log.log.FindText(QStringLiteral("发票代码:"))->font.pixelHeight(), 15);
    EXPECT_EQ(log.log.FindText(GetInvoiceTypeName(1))->font.pixelHeight(), 35);
    EXPECT_EQ(log.log.FindText(QStringLiteral("购"))->font.pixelHeight(), 14);
    InvoiceRecord other;
    other.invoiceType = 99;
    InvoiceFieldItem item;
    item.value = QStringLiteral("v");
    item.FieldName = QStringLiteral("名");
    other.fields.append(item);
    log.log.entries.clear();
    RenderInputPage(other);
    // The caption is the item's FieldName followed by a colon; the point-sized fonts of the
    // generic list are the only ones the scale changes.
    EXPECT_EQ(log.log.FindText(QStringLiteral("名:"))->font.pixelHeight(), 24);
}

// Both sides print the price the invoice holds, to six places.
TEST_F(VatInvoiceFormTest, UnitPriceIsPrintedAsHeldOnBothSides)
{
    struct Case {
        const char* cell;
        const char* printed;
    };
    // Numeric cells are printed with six decimals; an empty or non-numeric cell prints as
    // 0.000000.
    const Case cases[] = {{"1769.911504", "1769.911504"}, {"", "0.000000"},      {"123.45", "123.450000"},
                          {"176.991", "176.991000"},      {"12.5", "12.500000"}, {"x", "0.000000"}};
    for (const Case& c : cases) {
        InvoiceRecord record = SampleRecord("vat-special.jpg");
        // Replaces the goods with a single line of four cells, the last being the unit price under
        // test.
        record.fields[21].value = QStringLiteral("commodityName:a&0_0&s:b&0_0&u:c&0_0&q:1&0_0&unitPrice:") +
                                  QString::fromUtf8(c.cell) + QStringLiteral("&&");
        ScopedDrawLog log;
        RenderInputPage(record);
        EXPECT_NE(log.log.FindText(QString::fromUtf8(c.printed)), nullptr) << c.cell;
        log.log.entries.clear();
        RenderVirtualInvoiceImage(record, CPageBillManageShowVirtualImage::GoodsLinesOf(record), {1000, 700},
                                  VirtualImageCaller::Details);
        EXPECT_NE(log.log.FindText(QString::fromUtf8(c.printed)), nullptr) << c.cell;
    }
}

TEST_F(VatInvoiceFormTest, EightLinesFillTheRowsNineShowOnlyTheLink)
{
    {
        ScopedDrawLog log;
        RenderInputPage(WithGoods(SampleRecord("vat-special.jpg"), 8));
        for (int i = 0; i < 8; ++i) {
            const DrawLogEntry* cell = log.log.FindText(QStringLiteral("货物%1").arg(i));
            ASSERT_NE(cell, nullptr) << i;
            // Row tops start at 94 + 95.2 and advance by 476·0.5/12 ≈ 19.83 per row, rounded
            // through float. For i = 0: 189.2 + 2·19.83 = 228.87, truncated to 228, the same top
            // the link below uses.
            EXPECT_EQ(cell->box.top, int(94 + 95.2 + (i + 2) * double(float(476 * 0.5 / 12))));
        }
        EXPECT_EQ(log.log.FindText(QStringLiteral("(详见销货清单)")), nullptr);
    }
    ScopedDrawLog log;
    const InvoiceRecord nine = WithGoods(SampleRecord("vat-special.jpg"), 9);
    // With nine lines the rows are not used at all, and only the link to the goods list is drawn.
    const QImage image = RenderInputPage(nine);
    EXPECT_EQ(log.log.FindText(QStringLiteral("货物0")), nullptr);
    const DrawLogEntry* link = log.log.FindText(QStringLiteral("(详见销货清单)"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->box, (GdiRect{25, 228, 356, 248}));
    EXPECT_TRUE(link->font.italic && link->font.underline);
    EXPECT_EQ(link->font.weight, 700);
    EXPECT_EQ(link->colour, QColor(50, 97, 238));
    EXPECT_GT(InkInside(image, {25, 228, 356, 248}), 30);
}

TEST_F(VatInvoiceFormTest, StampsComeAfterTheWatermarkBeforeAnyText)
{
    struct Case {
        const char* state;
        const char* stamp;
    };
    // States 3, 7 and 8 each draw their own stamp; states 2 and 1 draw none.
    const Case cases[] = {{"3", "ImageRedDash.png"},
                          {"7", "ImageRedDashPart.png"},
                          {"8", "ImageRedDashFull.png"},
                          {"2", nullptr},
                          {"1", nullptr}};
    for (const Case& c : cases) {
        InvoiceRecord record = SampleRecord("vat-special.jpg");
        SetValue(record, QStringLiteral("state"), QString::fromLatin1(c.state));
        ScopedDrawLog log;
        RenderInputPage(record);
        const QList<DrawLogEntry> images = log.log.Ops(QStringLiteral("image"));
        ASSERT_GE(images.size(), 1);
        EXPECT_EQ(images[0].text, QStringLiteral("WaterMark.png"));
        // The watermark is always the first image and fills the same box as the stamps.
        EXPECT_EQ(images[0].box, (GdiRect{20, 11, 980, 570}));
        if (!c.stamp) {
            EXPECT_EQ(images.size(), 1) << c.state;
            continue;
        }
        ASSERT_EQ(images.size(), 2) << c.state;
        EXPECT_EQ(images[1].text, QString::fromLatin1(c.stamp));
        EXPECT_EQ(images[1].box, (GdiRect{20, 11, 980, 570}));
        // stampAt ends up at the last log entry that names the stamp file.
        int stampAt = -1;
        for (int i = 0; i < log.log.entries.size(); ++i)
            if (log.log.entries[i].text == QLatin1String(c.stamp))
                stampAt = i;
        // The stamp must come before the text and line ops that are checked.
        EXPECT_LT(stampAt, log.log.IndexOf(QStringLiteral("textAt")));
        EXPECT_LT(stampAt, log.log.IndexOf(QStringLiteral("line")));
        log.log.entries.clear();
        RenderVirtualInvoiceImage(record, {}, {1000, 700}, VirtualImageCaller::Details);
        // The same record exported on the management side draws only the watermark.
        EXPECT_EQ(log.log.Ops(QStringLiteral("image")).size(), 1) << "management draws no stamp";
    }
}

TEST_F(VatInvoiceFormTest, TitlesFollowTheSide)
{
    const InvoiceRecord record = SampleRecord("vat-special.jpg");
    const QString name = GetInvoiceTypeName(1);
    ScopedDrawLog log;
    RenderInputPage(record);
    EXPECT_NE(log.log.FindText(name), nullptr);
    log.log.entries.clear();
    RenderVirtualInvoiceImage(record, {}, {1000, 700}, VirtualImageCaller::Details);
    // On the management side the sample's title carries a prefix; for a record with nothing but a
    // code, the plain type name is drawn.
    EXPECT_NE(log.log.FindText(QStringLiteral("江苏") + name), nullptr);
    InvoiceRecord bare;
    bare.invoiceType = 1;
    bare.invoiceCode = QStringLiteral("3200191130");
    log.log.entries.clear();
    RenderVirtualInvoiceImage(bare, {}, {1000, 700}, VirtualImageCaller::Details);
    EXPECT_NE(log.log.FindText(name), nullptr);
    EXPECT_NE(log.log.FindText(QStringLiteral("3200191130")), nullptr);
    // Only one text starting with "¥ " is drawn for a record with no items.
    EXPECT_TRUE(log.log.Texts().filter(QStringLiteral("¥ ")).size() == 1) << "no totalTax without items";
}

TEST_F(VatInvoiceFormTest, EveryMatchingItemIsDrawnInTheSameBoxAndStaysInIt)
{
    InvoiceRecord record = SampleRecord("vat-special.jpg");
    InvoiceFieldItem second;
    second.CloudName = QStringLiteral("purchaserName");
    second.value = QStringLiteral("第二买方");
    // The second purchaser is inserted at index 7, so fields[7] below is this inserted item.
    record.fields.insert(7, second);
    ScopedDrawLog log;
    const QImage before = RenderInputPage(record);
    const DrawLogEntry* first = log.log.FindText(QStringLiteral("苏州示范贸易有限公司"));
    const DrawLogEntry* other = log.log.FindText(QStringLiteral("第二买方"));
    ASSERT_TRUE(first && other);
    // Both matching items are drawn into the same box.
    EXPECT_EQ(first->box, other->box);

    const GdiRect box = first->box;
    record.fields[7].value = QString(200, QChar(u'长'));
    const QImage after = RenderInputPage(record);
    // A 200-character value changes pixels only inside the shared box.
    EXPECT_GT(DiffInside(before, after, box), 50);
    EXPECT_EQ(DiffOutside(before, after, box), 0);
}

TEST_F(VatInvoiceFormTest, MissingWatermarkSkipsOnlyThatStep)
{
    const InvoiceRecord record = SampleRecord("vat-special.jpg");
    ScopedDrawLog log;
    RenderInputPage(record);
    const QStringList texts = log.log.Texts();
    RemoveWatermark();
    log.log.entries.clear();
    RenderInputPage(record);
    // Without the watermark file the texts are drawn exactly as before, and no image op is logged
    // at all.
    EXPECT_EQ(log.log.Texts(), texts);
    EXPECT_EQ(log.log.Ops(QStringLiteral("image")).size(), 0);
}

TEST_F(VatInvoiceFormTest, ManagementExportLinkAndTheInnerFrame)
{
    const InvoiceRecord record = WithGoods(SampleRecord("vat-special.jpg"), 9);
    // The management side reads its goods from the last item.
    const GoodsLines lines = CPageBillManageShowVirtualImage::GoodsLinesOf(record);
    ASSERT_EQ(lines.size(), 9);
    ScopedDrawLog log;
    QRect link;
    // link receives the box of the list link that the export draws.
    const QImage image =
        RenderVirtualInvoiceImage(record, lines, {1000, 700}, VirtualImageCaller::Details, &link);
    EXPECT_EQ(GdiRect::fromQRect(link), (GdiRect{10, 273, 351, 297}));
    // The corner pixel shows the export's background outside the inner frame.
    EXPECT_EQ(image.pixel(0, 0), qRgb(250, 250, 250));
    // The body outline starts at the inner frame's left edge.
    const QList<DrawLogEntry> lines2 = log.log.Ops(QStringLiteral("line"));
    ASSERT_FALSE(lines2.isEmpty());
    bool outline = false;
    for (const DrawLogEntry& l : lines2)
        outline |= l.box.left == 5 && l.box.right == 995;
    EXPECT_TRUE(outline);

    // Starts non-empty so the test can show that an export with no link clears it.
    QRect none(1, 1, 1, 1);
    RenderVirtualInvoiceImage(SampleRecord("vat-special.jpg"), {}, {1000, 700}, VirtualImageCaller::Details,
                              &none);
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(VatInvoiceFormTest, ReferenceImages)
{
    // The input page and the management export are each compared against their own stored image.
    EXPECT_TRUE(MatchesReference(RenderInputPage(SampleRecord("vat-special.jpg")), "input-vat-1000x600.png"));
    const InvoiceRecord record = SampleRecord("vat-special.jpg");
    EXPECT_TRUE(MatchesReference(
        RenderVirtualInvoiceImage(record, CPageBillManageShowVirtualImage::GoodsLinesOf(record), {1000, 700},
                                  VirtualImageCaller::Details),
        "manage-vat-export-1000x700.png"));
}
