/*
 * Checks the railway ticket form drawn on the input page: the fill, text and line geometry and the
 * font pixel heights on a 1000x600 page, the fixed words left when the record is empty, how
 * TrainDateLine builds its date line, clipping of an overlong station name, and a match against a
 * stored reference image.
 */
#include "RenderTestSupport.h"

#include "render/forms/TrainTicketForm.h"
#include "render/kit/DrawLog.h"

namespace {

class TrainTicketFormTest : public RenderTest {};

// Sets every item with that cloud name; when none matches, the record is left unchanged.
void SetValue(InvoiceRecord& record, const QString& key, const QString& value)
{
    for (InvoiceFieldItem& item : record.fields)
        if (item.CloudName == key)
            item.value = value;
}

} // namespace

TEST_F(TrainTicketFormTest, GeometryOfA1000By600Page)
{
    ScopedDrawLog log;
    RenderInputPage(SampleRecord("train-ticket.jpg"));
    const QList<DrawLogEntry> fills = log.log.Ops(QStringLiteral("fill"));
    ASSERT_EQ(fills.size(), 2);
    EXPECT_EQ(fills[0].box, (GdiRect{10, 5, 990, 594}));
    // The second fill is a band along the bottom of the first, from 541 to 594.
    EXPECT_EQ(fills[1].box, (GdiRect{10, 541, 990, 594}));
    const DrawLogEntry* number = log.log.FindText(QStringLiteral("05车12F号"));
    ASSERT_NE(number, nullptr) << log.log.Texts().join(u'|').toStdString();
    EXPECT_EQ(number->box, (GdiRect{59, 10, 941, 63}));
    EXPECT_EQ(number->font.pixelHeight(), 53);
    EXPECT_EQ(number->colour, QColor(255, 0, 0));
    EXPECT_EQ(log.log.FindText(QStringLiteral("苏州"))->box, (GdiRect{59, 63, 350, 169}));
    EXPECT_EQ(log.log.FindText(QStringLiteral("苏州"))->font.pixelHeight(), 62);
    EXPECT_EQ(log.log.FindText(QStringLiteral("G7015"))->box, (GdiRect{350, 63, 641, 169}));
    EXPECT_EQ(log.log.FindText(QStringLiteral("G7015"))->font.pixelHeight(), 53);
    EXPECT_EQ(log.log.FindText(QStringLiteral("限乘当日当次车"))->font.pixelHeight(), 42);
    EXPECT_EQ(log.log.FindText(QStringLiteral("中国铁路祝您旅途愉快"))->font.pixelHeight(), 31);
    const QList<DrawLogEntry> lines = log.log.Ops(QStringLiteral("line"));
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0].box, (GdiRect{411, 142, 588, 142}));
    // The second line starts where the first ends (588,142) and runs back up and to the left.
    EXPECT_EQ(lines[1].box, (GdiRect{588, 142, 578, 137}));
    EXPECT_EQ(lines[0].penWidth, 2);
    const QList<DrawLogEntry> box = log.log.Ops(QStringLiteral("outline"));
    ASSERT_EQ(box.size(), 1);
    // The dashed outline ends at 540, one pixel above the bottom band.
    EXPECT_EQ(box[0].box.bottom, 540);
    EXPECT_TRUE(box[0].dashed);
}

TEST_F(TrainTicketFormTest, EmptyRecordKeepsTheFixedWords)
{
    InvoiceRecord record;
    record.invoiceType = 20;
    ScopedDrawLog log;
    RenderInputPage(record);
    // Value slots still log an entry, as an empty string, while the fixed words keep their places.
    EXPECT_EQ(log.log.Texts(), (QStringList{"", "", "", "", "   开", "¥元", "", "限乘当日当次车", " ",
                                            "买票请到12306 发货请到95306", "中国铁路祝您旅途愉快"}));
}

TEST_F(TrainTicketFormTest, DateLine)
{
    struct Case {
        const char* date;
        const char* time;
        const char* line;
    };
    // The date is split on '-' and its first three parts are placed verbatim before 年, 月 and 日. A
    // date with fewer than three parts leaves that part empty, and extra parts are dropped. A time
    // inside the date string stays in the third part, so it ends up before 日.
    const Case cases[] = {{"2024-03-05", "08:30", "2024年03月05日  08:30 开"},
                          {"20240305", "08:30", "  08:30 开"},
                          {"2024-03", "08:30", "  08:30 开"},
                          {"2024-03-05 08:30", "", "2024年03月05 08:30日   开"},
                          {"2019-3-5", "", "2019年3月5日   开"},
                          {"2019-3-5-9", "", "2019年3月5日   开"}};
    for (const Case& c : cases)
        EXPECT_EQ(TrainDateLine(QString::fromUtf8(c.date), QString::fromUtf8(c.time)),
                  QString::fromUtf8(c.line))
            << c.date;
}

TEST_F(TrainTicketFormTest, LongStationIsCutOnBothSides)
{
    InvoiceRecord record = SampleRecord("train-ticket.jpg");
    const QImage before = RenderInputPage(record);
    // A 40-character station cannot fit its cell, so the cell {59,63,350,169} clips it.
    SetValue(record, QStringLiteral("from"), QString(40, QChar(u'站')));
    const QImage after = RenderInputPage(record);
    const GdiRect cell{59, 63, 350, 169};
    EXPECT_EQ(DiffOutside(before, after, cell), 0);
    // Ink in the 5-pixel strips at both edges shows the text is cut on the left as well as on the
    // right.
    EXPECT_GT(InkInside(after, {59, 63, 64, 169}), 0) << "cut at the left edge";
    EXPECT_GT(InkInside(after, {345, 63, 350, 169}), 0) << "cut at the right edge";
}

TEST_F(TrainTicketFormTest, ReferenceImage)
{
    EXPECT_TRUE(
        MatchesReference(RenderInputPage(SampleRecord("train-ticket.jpg")), "input-railway-1000x600.png"));
}
