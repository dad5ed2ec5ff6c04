/*
 * Checks how the taxi form is laid out and drawn, using the fixture's sample records, the draw log
 * and pixel counts. FitAspect is tested on its own first. The form strip on a 1000x600 input page
 * is then expected to be exactly FitAspect's result for the page's inner box. Further tests cover
 * an empty record that still draws all captions, an overlong plate clipped to its row, export into
 * a wide area, and an area too small to hold text.
 */
#include "RenderTestSupport.h"

#include "render/kit/DrawLog.h"
#include "render/kit/FormGeometry.h"
#include "render/pages/VirtualInvoiceExport.h"

namespace {

class TaxiInvoiceFormTest : public RenderTest {};

} // namespace

// The box is shrunk to the 44:127 proportion and centred along the axis that has room to spare. A
// box already in proportion comes back unchanged, and an empty box stays empty.
TEST(RenderKit, FitAspectCentresTheLongerAxis)
{
    EXPECT_EQ(FitAspect({10, 5, 990, 594}, 44, 127), (GdiRect{397, 5, 603, 594}));
    EXPECT_EQ(FitAspect({0, 0, 44, 1000}, 44, 127), (GdiRect{0, 436, 44, 564}));
    EXPECT_EQ(FitAspect({0, 0, 88, 254}, 44, 127), (GdiRect{0, 0, 88, 254})) << "exactly proportional";
    EXPECT_EQ(FitAspect({0, 0, 0, 0}, 44, 127), (GdiRect{0, 0, 0, 0}));
}

TEST_F(TaxiInvoiceFormTest, StandinSampleOnA1000By600Page)
{
    ScopedDrawLog log;
    const QImage image = RenderInputPage(SampleRecord("taxi.jpg"));
    const QList<DrawLogEntry> fills = log.log.Ops(QStringLiteral("fill"));
    ASSERT_EQ(fills.size(), 1);
    // This is FitAspect of the page's inner box {10,5,990,594}, the first case above.
    EXPECT_EQ(fills[0].box, (GdiRect{397, 5, 603, 594}));
    const DrawLogEntry* plate = log.log.FindText(QStringLiteral("苏E·T1234"));
    ASSERT_NE(plate, nullptr);
    // The plate is inset 10 pixels from each side of the strip (397+10, 603-10).
    EXPECT_EQ(plate->box.left, 407);
    EXPECT_EQ(plate->box.right, 593);
    EXPECT_EQ(plate->box.height(), 26);
    EXPECT_NE(log.log.FindText(QStringLiteral("18:02-18:31")), nullptr);
    EXPECT_NE(log.log.FindText(QStringLiteral("¥36.00")), nullptr);
    EXPECT_NE(log.log.FindText(QStringLiteral("江苏省苏州市出租车专用发票")), nullptr);
    // The log proves the call was made; the ink count proves the text actually reached the pixels.
    EXPECT_GT(InkInside(image, plate->box), 20);
}

TEST_F(TaxiInvoiceFormTest, EmptyRecordShowsEveryCaption)
{
    InvoiceRecord record;
    record.invoiceType = 25;
    ScopedDrawLog log;
    RenderInputPage(record);
    const QStringList texts = log.log.Texts();
    EXPECT_EQ(texts.size(), 2 + 2 + 34 + 8); // the rows with a value draw it, empty or not
    EXPECT_TRUE(texts.contains(QStringLiteral("Taxl No.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Certiflcate No.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("-")));
    EXPECT_TRUE(texts.contains(QStringLiteral("¥")));
    EXPECT_EQ(texts.count(QStringLiteral("------")), 3);
    EXPECT_EQ(texts.first(), QStringLiteral("出租车专用发票"));
}

TEST_F(TaxiInvoiceFormTest, LongPlateKeepsItsRightEndAndExportFitsTheBitmap)
{
    InvoiceRecord record = SampleRecord("taxi.jpg");
    const QImage before = RenderInputPage(record);
    for (InvoiceFieldItem& item : record.fields)
        if (item.CloudName == QLatin1String("licensePlate"))
            item.value = QString(30, QChar(u'苏')) + QStringLiteral("T1234");
    const QImage after = RenderInputPage(record);
    // The plate row, measured down from the strip top at 5: 5 + 78 + 52 + 52 = 187 to 5 + 78 + 52
    // + 78 = 213.
    const GdiRect row{407, 5 + 2 * 39 + 2 * 26 + 2 * 26, 593, 5 + 2 * 39 + 2 * 26 + 3 * 26};
    // An overlong plate must not spill outside its row.
    EXPECT_EQ(DiffOutside(before, after, row), 0);
    // Ink in the row's last 6 pixels shows the right end of the text is kept when the text is
    // clipped.
    EXPECT_GT(InkInside(after, {row.right - 6, row.top, row.right, row.bottom}), 0);

    ScopedDrawLog log;
    // The strip in a wide 1000x300 export must equal FitAspect of the whole area; pixel (5,150)
    // lies in the empty left side strip.
    const QImage wide = RenderVirtualInvoiceImage(record, {}, {1000, 300}, VirtualImageCaller::Details);
    EXPECT_EQ(log.log.Ops(QStringLiteral("fill"))[0].box, FitAspect({0, 0, 1000, 300}, 44, 127));
    EXPECT_EQ(wide.pixel(5, 150), qRgb(255, 255, 255)) << "the side strips stay the white of a fresh export";
}

TEST_F(TaxiInvoiceFormTest, TinyAreaDrawsNoText)
{
    ScopedDrawLog log;
    // A 20x10 area is too small for text, so every text op must be logged with an empty box.
    const QImage image =
        RenderVirtualInvoiceImage(SampleRecord("taxi.jpg"), {}, {20, 10}, VirtualImageCaller::Details);
    for (const DrawLogEntry& entry : log.log.Ops(QStringLiteral("text")))
        EXPECT_TRUE(entry.box.isEmpty()) << entry.text.toStdString();
}
