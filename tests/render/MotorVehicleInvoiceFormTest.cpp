/*
 * Renders the motor-vehicle invoice form and checks the result through ScopedDrawLog, which
 * records each text, line and fill operation with its box, font and colour. The tests pin the
 * exact layout of a 1000 by 600 page. They also check that an empty record leaves only the grid,
 * that overlong values are confined to their box, and that the on-screen page and the export
 * produce the same operations. A last test compares the export with a stored reference image.
 */
#include "RenderTestSupport.h"

#include "render/kit/DrawLog.h"
#include "render/pages/CPageBillManageShowVirtualImage.h"
#include "render/pages/VirtualInvoiceExport.h"

namespace {

class MotorVehicleInvoiceFormTest : public RenderTest {};

// Every field whose CloudName matches is overwritten, so duplicate keys all receive the value.
void SetValue(InvoiceRecord& record, const QString& key, const QString& value)
{
    for (InvoiceFieldItem& item : record.fields)
        if (item.CloudName == key)
            item.value = value;
}

} // namespace

TEST_F(MotorVehicleInvoiceFormTest, GeometryOfA1000By600Page)
{
    ScopedDrawLog log;
    RenderInputPage(SampleRecord("motor-vehicle.jpg"));
    const DrawLogEntry* title = log.log.FindText(QStringLiteral("机 动 车 销 售 统 一 发 票"));
    ASSERT_NE(title, nullptr);
    // The title spans the full margin frame, 20 to 980, which is the frame the margin rule gives
    // for a 1000 by 600 page.
    EXPECT_EQ(title->box, (GdiRect{20, 11, 980, 71}));
    EXPECT_EQ(title->font.pixelHeight(), 33);
    const DrawLogEntry* copy = log.log.FindText(QStringLiteral("发  票  联"));
    EXPECT_EQ(copy->box.top, 56);
    EXPECT_EQ(copy->font.pixelHeight(), 30);
    const DrawLogEntry* caption = log.log.FindText(QStringLiteral("机 打 代 码"));
    EXPECT_EQ(caption->box.right, 135);
    EXPECT_EQ(caption->font.pixelHeight(), 16);
    EXPECT_EQ(log.log.FindText(QStringLiteral("LSVAB2BR8KN001234"))->box.left, 701);
    EXPECT_EQ(log.log.FindText(QStringLiteral("DJ2231"))->box.left, 144);
    const DrawLogEntry* buyer = log.log.FindText(QStringLiteral("身份证号码/"));
    EXPECT_EQ(buyer->box.height(), 20);
    const DrawLogEntry* footer = log.log.FindText(QStringLiteral("销货单位盖章"));
    EXPECT_EQ(footer->box.bottom, 596);
    // On the input page the footer is orange, while the management export draws it in black.
    EXPECT_EQ(footer->colour, QColor(205, 102, 0));
    EXPECT_EQ(log.log.FindText(QStringLiteral("132001920520"))->colour, QColor(255, 0, 0));
}

TEST_F(MotorVehicleInvoiceFormTest, EmptyRecordShowsTheGridAndTwoYenSigns)
{
    InvoiceRecord record;
    record.invoiceType = 3;
    ScopedDrawLog log;
    RenderInputPage(record);
    QStringList values;
    for (const DrawLogEntry& e : log.log.Ops(QStringLiteral("text")))
        if (e.colour == QColor(0, 0, 0) || e.colour == QColor(255, 0, 0))
            values.append(e.text);
    EXPECT_EQ(values.count(QStringLiteral("¥ ")), 2);
    // Apart from the two yen signs, every black or red text must be empty, so no field value leaks
    // into an empty record.
    EXPECT_EQ(values.size() - values.count(QString()) - 2, 0);
    // The expected count is the sum of the form's line groups. Adding or removing a rule in the
    // grid changes one of these terms.
    EXPECT_EQ(log.log.Ops(QStringLiteral("line")).size(), 11 * 4 + 3 + 3 + 5 + 5 + 3 + 1 + 3 + 3 + 3 + 5 + 7);
}

TEST_F(MotorVehicleInvoiceFormTest, LongEngineNumberStaysInItsBox)
{
    InvoiceRecord record = SampleRecord("motor-vehicle.jpg");
    const QImage before = RenderInputPage(record);
    SetValue(record, QStringLiteral("engineNo"), QString(60, QChar(u'8')));
    const QImage after = RenderInputPage(record);
    // The log is opened after the two comparison renders, so it only records this third render.
    ScopedDrawLog log;
    RenderInputPage(record);
    const GdiRect box = log.log.FindText(QString(60, QChar(u'8')))->box;
    EXPECT_EQ(box.right, 356);
    // No pixel changes outside the engine-number box while more than 20 change inside it, so the
    // 60-character value is clipped to its box.
    EXPECT_EQ(DiffOutside(before, after, box), 0);
    EXPECT_GT(DiffInside(before, after, box), 20);
}

TEST_F(MotorVehicleInvoiceFormTest, PaintAndExportOfOneSizeDifferOnlyInTheFill)
{
    const InvoiceRecord record = SampleRecord("motor-vehicle.jpg");
    CPageBillManageShowVirtualImage page;
    page.resize(1000, 600);
    page.SetBillInfo(record);
    ScopedDrawLog log;
    QImage painted(page.size(), QImage::Format_ARGB32_Premultiplied);
    page.render(&painted);
    // The entries are copied before clearing so that the paint run can be compared with the export
    // run.
    const QList<DrawLogEntry> paint = log.log.entries;
    log.log.entries.clear();
    RenderVirtualInvoiceImage(record, {}, {1000, 600}, VirtualImageCaller::Details);
    ASSERT_EQ(paint.size(), log.log.entries.size());
    EXPECT_EQ(paint[0].colour, QColor(250, 250, 250));
    EXPECT_EQ(log.log.entries[0].colour, QColor(251, 251, 251));
    // The loop starts at 1 because entry 0 is the background fill, the only place where the two
    // runs differ.
    for (int i = 1; i < paint.size(); ++i) {
        EXPECT_EQ(paint[i].box, log.log.entries[i].box) << i;
        EXPECT_EQ(paint[i].text, log.log.entries[i].text) << i;
    }
    EXPECT_EQ(log.log.FindText(QStringLiteral("销货单位盖章"))->colour, QColor(0, 0, 0))
        << "management footer";
}

TEST_F(MotorVehicleInvoiceFormTest, ReferenceImage)
{
    const InvoiceRecord record = SampleRecord("motor-vehicle.jpg");
    EXPECT_TRUE(
        MatchesReference(RenderVirtualInvoiceImage(record, {}, {1000, 600}, VirtualImageCaller::Details),
                         "manage-motor-export-1000x600.png"));
}
