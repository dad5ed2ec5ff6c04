/*
 * Tests the air itinerary form (invoice type 27) as drawn on the input page, on the management
 * page and in exported images. Most checks go through the DrawLog that ScopedDrawLog gathers while
 * it lives, rather than through pixels. Flights makes a record whose only field, "flights", holds
 * legs as key:value pairs joined by "&0_0&", each leg ended by "&&". ManagePaint paints a 1000 by
 * 600 management page. ColumnOne picks out the first column's texts by their FROM and TO labels.
 */
#include "RenderTestSupport.h"

#include "render/kit/DrawLog.h"
#include "render/pages/CPageBillManageShowVirtualImage.h"
#include "render/pages/VirtualInvoiceExport.h"

namespace {

class AirItineraryFormTest : public RenderTest {
protected:
    static InvoiceRecord Flights(const QString& flights)
    {
        InvoiceRecord record;
        record.invoiceType = 27;
        InvoiceFieldItem item;
        item.CloudName = QStringLiteral("flights");
        item.value = flights;
        record.fields.append(item);
        return record;
    }
    static DrawLog ManagePaint(const InvoiceRecord& record)
    {
        CPageBillManageShowVirtualImage page;
        page.resize(1000, 600);
        page.SetBillInfo(record);
        // The log starts after SetBillInfo and records what render draws.
        ScopedDrawLog log;
        QImage image(page.size(), QImage::Format_ARGB32_Premultiplied);
        page.render(&image);
        return log.log;
    }
};

// The texts of the flight rows' first column, from the top.
QStringList ColumnOne(const DrawLog& log)
{
    QStringList texts;
    for (const DrawLogEntry& e : log.Ops(QStringLiteral("text")))
        if (e.text.startsWith(QStringLiteral("自FROM")) || e.text.startsWith(QStringLiteral("至TO")))
            texts.append(e.text);
    return texts;
}

} // namespace

TEST_F(AirItineraryFormTest, InputCardOnA1000By600Page)
{
    ScopedDrawLog log;
    RenderInputPage(SampleRecord("air-itinerary.jpg"));
    const QList<DrawLogEntry> fills = log.log.Ops(QStringLiteral("fill"));
    ASSERT_EQ(fills.size(), 3);
    EXPECT_EQ(fills[1].box, (GdiRect{20, 70, 980, 529}));
    EXPECT_EQ(fills[2].box, (GdiRect{212, 345, 980, 395}));
    EXPECT_EQ(log.log.FindText(QStringLiteral("航空运输电子客票行程单"))->font.pixelHeight(), 27);
    EXPECT_EQ(log.log.FindText(QStringLiteral("张伟"))->font.pixelHeight(), 17);
    EXPECT_EQ(log.log.FindText(QStringLiteral("MU5138"))->colour, QColor(50, 50, 50));
    // Eight rows are always drawn, the first labelled FROM; a TO row without a leg keeps only its
    // label and padding.
    EXPECT_EQ(ColumnOne(log.log), (QStringList{"自FROM  苏州", "至TO    北京", "至TO    ", "至TO    苏州",
                                               "至TO    ", "至TO    ", "至TO    ", "至TO    "}));
}

TEST_F(AirItineraryFormTest, ManagementPaintAndExportGeometry)
{
    const DrawLog paint = ManagePaint(SampleRecord("air-itinerary.jpg"));
    const QList<DrawLogEntry> fills = paint.Ops(QStringLiteral("fill"));
    ASSERT_EQ(fills.size(), 3);
    EXPECT_EQ(fills[1].box, (GdiRect{20, 85, 980, 514}));
    EXPECT_EQ(fills[2].box, (GdiRect{217, 342, 971, 388}));
    EXPECT_EQ(paint.FindText(QStringLiteral("航空运输电子客票行程单"))->box, (GdiRect{29, 89, 971, 135}));
    EXPECT_EQ(paint.FindText(QStringLiteral("航空运输电子客票行程单"))->font.pixelHeight(), 25);
    EXPECT_EQ(paint.FindText(QStringLiteral("张伟"))->font.pixelHeight(), 16);
    EXPECT_EQ(ColumnOne(paint)[2], QStringLiteral("至TO    北京")) << "every leg's departure";

    ScopedDrawLog log;
    RenderVirtualInvoiceImage(SampleRecord("air-itinerary.jpg"), {}, {2380, 1060},
                              VirtualImageCaller::Details);
    const DrawLogEntry* title = log.log.FindText(QStringLiteral("航空运输电子客票行程单"));
    // On the 2380 by 1060 export, the title box is 2 × 54 pixels tall.
    EXPECT_EQ(title->box, (GdiRect{47, 42, 2333, 42 + 2 * 54}));
    EXPECT_EQ(title->font.pixelHeight(), 59);
    EXPECT_EQ(log.log.FindText(QStringLiteral("张伟"))->font.pixelHeight(), 32);
    EXPECT_EQ(log.log.Ops(QStringLiteral("fill")).size(), 2) << "no white fill when exporting";
}

TEST_F(AirItineraryFormTest, FlightParsing)
{
    struct Case {
        const char* flights;
        QStringList columnOne;
        const char* time; // the first line's time, "" when empty
    };
    // The cases are: a full leg; a time without a colon, which shows no time; a time with seconds,
    // cut to hours and minutes; and keys in mixed case and without values, which leave the FROM
    // row empty. An empty columnOne skips the column check.
    const Case cases[] = {
        {"from:AAA&0_0&to:BBB&0_0&carrier:XY&0_0&time:08:30&&",
         {"自FROM  AAA", "至TO    BBB", "至TO    ", "至TO    ", "至TO    ", "至TO    ", "至TO    ",
          "至TO    "},
         "08:30"},
        {"from:A&0_0&time:0830", {}, ""},
        {"from:A&0_0&time:08:30:15", {}, "08:30"},
        {"From:A&0_0&from:&0_0&to", {"自FROM  "}, ""},
    };
    for (const Case& c : cases) {
        ScopedDrawLog log;
        RenderInputPage(Flights(QString::fromUtf8(c.flights)));
        const QStringList one = ColumnOne(log.log);
        for (int i = 0; i < c.columnOne.size(); ++i)
            EXPECT_EQ(one.value(i), c.columnOne[i]) << c.flights;
        QString time;
        for (const DrawLogEntry& e : log.log.Ops(QStringLiteral("text")))
            if (e.box.left == 519 && e.colour == QColor(50, 50, 50) && time.isNull())
                time = e.text;
        EXPECT_EQ(time, QString::fromUtf8(c.time)) << c.flights;
    }
    QString six;
    for (int i = 0; i < 6; ++i)
        six += QStringLiteral("from:F%1&0_0&to:T%1&0_0&carrier:C%1&&").arg(i);
    ScopedDrawLog log;
    RenderInputPage(Flights(six));
    // The fourth leg's carrier is drawn, and the fifth's is not.
    EXPECT_NE(log.log.FindText(QStringLiteral("C3")), nullptr);
    EXPECT_EQ(log.log.FindText(QStringLiteral("C4")), nullptr);
    EXPECT_EQ(ColumnOne(log.log)[2], QStringLiteral("至TO    "))
        << "the input side shows the first departure only";
}

TEST_F(AirItineraryFormTest, EmptyRecordAndTinyArea)
{
    InvoiceRecord record;
    record.invoiceType = 27;
    ScopedDrawLog log;
    RenderInputPage(record);
    EXPECT_EQ(ColumnOne(log.log), (QStringList{"自FROM  ", "至TO    ", "至TO    ", "至TO    ", "至TO    ",
                                               "至TO    ", "至TO    ", "至TO    "}));
    log.log.entries.clear();
    // On a 20 by 10 export no text gets room, so every text box is empty.
    RenderVirtualInvoiceImage(SampleRecord("air-itinerary.jpg"), {}, {20, 10}, VirtualImageCaller::Details);
    for (const DrawLogEntry& e : log.log.Ops(QStringLiteral("text")))
        EXPECT_TRUE(e.box.isEmpty()) << e.text.toStdString();
}

TEST_F(AirItineraryFormTest, ReferenceImages)
{
    // These are pixel comparisons against stored reference images, at the sizes in their names.
    EXPECT_TRUE(
        MatchesReference(RenderInputPage(SampleRecord("air-itinerary.jpg")), "input-air-1000x600.png"));
    EXPECT_TRUE(MatchesReference(RenderVirtualInvoiceImage(SampleRecord("air-itinerary.jpg"), {},
                                                           {2380, 1060}, VirtualImageCaller::Details),
                                 "manage-air-export-2380x1060.png"));
}
