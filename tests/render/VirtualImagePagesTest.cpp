/*
 * Checks how invoice records become virtual invoice images. SplitGoodsLines and the stamp helpers
 * are tested on their own. The input page, the management page and RenderVirtualInvoiceImage are
 * tested by drawing into a DrawLog, which the tests then search for texts, boxes, fonts and
 * colours. The fixture replaces the sales-list popup with a recorder, so a click on a page's
 * goods-list link appends the lines to m_popups instead of opening a dialog. A page is painted
 * once before its link rectangle is read or clicked.
 */
#include "RenderTestSupport.h"

#include "core/config/SystemSettingInfo.h"
#include "render/kit/DrawLog.h"
#include "render/kit/GoodsLines.h"
#include "render/kit/StampKind.h"
#include "render/pages/CDlgShowVirtualImageSalesList.h"
#include "render/pages/CPageBillInputShowVirtualImage.h"
#include "render/pages/CPageBillManageShowVirtualImage.h"
#include "render/pages/VirtualInvoiceExport.h"

#include <QPlainTextEdit>
#include <QTest>

namespace {

class VirtualImagePagesTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The runner captures this fixture, and each popup request appends its goods lines to
        // m_popups.
        CDlgShowVirtualImageSalesList::SetRunnerForTests(
            [this](QWidget*, const GoodsLines& lines) { m_popups.append(lines); });
    }
    void TearDown() override
    {
        // The runner is emptied before the base teardown, so no later test calls into this
        // destroyed fixture.
        CDlgShowVirtualImageSalesList::SetRunnerForTests({});
        RenderTest::TearDown();
    }
    QList<GoodsLines> m_popups;
};

// Builds a record with count fields named 名0, 名1, … and valued v0, v1, …. A non-empty last
// replaces the final field's value, so Items(1, 22, "a:1&&") puts the goods text at index 21.
InvoiceRecord Items(int type, int count, const QString& last = QString())
{
    InvoiceRecord record;
    record.invoiceType = type;
    for (int i = 0; i < count; ++i) {
        InvoiceFieldItem item;
        item.value = QStringLiteral("v%1").arg(i);
        item.FieldName = QStringLiteral("名%1").arg(i);
        record.fields.append(item);
    }
    if (!last.isEmpty())
        record.fields.last().value = last;
    return record;
}

// Flattens one goods line into "name=value" strings, so a whole line compares in a single EXPECT.
QStringList Names(const GoodsLine& line)
{
    QStringList names;
    for (const InvoiceFieldItem& cell : line)
        names << cell.FieldName + u'=' + cell.value;
    return names;
}

// Renders the widget into an offscreen image of its own size, which runs its paint code once.
void PaintOnce(QWidget& page)
{
    QImage image(page.size(), QImage::Format_ARGB32_Premultiplied);
    page.render(&image);
}

} // namespace

TEST(GoodsLines, SplitKeepsInnerEmptyLinesAndDropsTheClosingOne)
{
    // Cells are split on &0_0& and lines end with &&. A cell without a colon gets the value " ",
    // and text after a second colon is dropped. For example, "x&&&&y&&" gives three lines: x, an
    // empty one, then y.
    GoodsLines lines = SplitGoodsLines(QStringLiteral("a:1&0_0&b&&"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(Names(lines[0]), (QStringList{"a=1", "b= "}));
    EXPECT_EQ(SplitGoodsLines(QStringLiteral("x&&&&y&&")).size(), 3);
    EXPECT_TRUE(SplitGoodsLines(QStringLiteral("x&&&&y&&"))[1].isEmpty());
    EXPECT_EQ(SplitGoodsLines(QStringLiteral("x:1:2"))[0][0].value, QStringLiteral("1"));
    EXPECT_TRUE(SplitGoodsLines(QString()).isEmpty());
    lines = SplitGoodsLines(QStringLiteral("a:1&0_0&b:2&&c:3&&"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(Names(lines[1]), (QStringList{"c=3"}));
}

TEST(StampKind, FirstStateDecides)
{
    InvoiceRecord record;
    // An empty record has stamp kind 0. With state fields 7 then 2 the result is 2, the kind of 7,
    // so the first state field wins.
    EXPECT_EQ(StampKindOfRecord(record), 0);
    for (const char* state : {"7", "2"}) {
        InvoiceFieldItem item;
        item.value = QString::fromLatin1(state);
        item.CloudName = QStringLiteral("state");
        record.fields.append(item);
    }
    EXPECT_EQ(StampKindOfRecord(record), 2);
    // States 3, 7, 8 and 2 map to kinds 1 to 4; 1 and the empty state map to 0.
    const std::pair<const char*, int> cases[] = {{"3", 1}, {"7", 2}, {"8", 3}, {"2", 4}, {"1", 0}, {"", 0}};
    for (const auto& [state, kind] : cases)
        EXPECT_EQ(StampKindOfState(QString::fromLatin1(state)), kind) << state;
}

TEST_F(VirtualImagePagesTest, EachSideTakesItsGoodsFromItsOwnItem)
{
    // The input page reads goods from field index 21, so 21 fields give nothing and 22 give one
    // line. In three-field records the management page reads the last field: types 1 and 11 yield
    // lines there, while types 8 and 3 yield none.
    EXPECT_TRUE(CPageBillInputShowVirtualImage::GoodsLinesOf(Items(1, 21, "a:1&&")).isEmpty());
    EXPECT_EQ(CPageBillInputShowVirtualImage::GoodsLinesOf(Items(1, 22, "a:1&&")).size(), 1);
    InvoiceRecord twentyThree = Items(4, 23);
    twentyThree.fields[21].value = QStringLiteral("a:1&&b:2&&");
    EXPECT_EQ(CPageBillInputShowVirtualImage::GoodsLinesOf(twentyThree).size(), 2);
    EXPECT_EQ(CPageBillManageShowVirtualImage::GoodsLinesOf(Items(1, 3, "a:1&&b:2&&c&&")).size(), 3);
    EXPECT_TRUE(CPageBillManageShowVirtualImage::GoodsLinesOf(Items(8, 3, "a:1&&")).isEmpty());
    EXPECT_EQ(CPageBillManageShowVirtualImage::GoodsLinesOf(Items(11, 3, "a:1&&")).size(), 1);
    EXPECT_TRUE(CPageBillManageShowVirtualImage::GoodsLinesOf(Items(3, 3, "a:1&&")).isEmpty());
}

TEST_F(VirtualImagePagesTest, TypeEightIsAListOrAVatFormByPlace)
{
    InvoiceRecord record = Items(8, 4);
    record.invoiceCode = QStringLiteral("CODE8");
    ScopedDrawLog log;
    // On the input page type 8 is drawn as a field list, with labels such as 名0: shown and the
    // invoice code absent. The management page draws the same record as a form that shows CODE8.
    RenderInputPage(record);
    EXPECT_NE(log.log.FindText(QStringLiteral("名0:")), nullptr);
    EXPECT_EQ(log.log.FindText(QStringLiteral("CODE8")), nullptr);

    CPageBillManageShowVirtualImage page;
    page.resize(1000, 600);
    page.SetBillInfo(record);
    // Entries are cleared between renders, so each FindText sees only the latest drawing.
    log.log.entries.clear();
    PaintOnce(page);
    EXPECT_NE(log.log.FindText(QStringLiteral("CODE8")), nullptr);

    log.log.entries.clear();
    // The export follows its caller: Details gives the list and Expense gives the form.
    RenderVirtualInvoiceImage(record, {}, {800, 600}, VirtualImageCaller::Details);
    EXPECT_NE(log.log.FindText(QStringLiteral("名0:")), nullptr);
    log.log.entries.clear();
    RenderVirtualInvoiceImage(record, {}, {800, 600}, VirtualImageCaller::Expense);
    EXPECT_NE(log.log.FindText(QStringLiteral("CODE8")), nullptr);
}

TEST_F(VirtualImagePagesTest, FieldListRowsAndTypeNames)
{
    InvoiceRecord record = Items(99, 5);
    record.fields[2].CloudName = QStringLiteral("invoiceType");
    record.fields[2].value = QStringLiteral("8");
    // Two type-table entries share code 8, and the page is expected to show the later one's name.
    g_SystemSetting.vecInvoiceType.append({QStringLiteral("旧名"), 8, {}});
    g_SystemSetting.vecInvoiceType.append({QStringLiteral("机动车专票"), 8, {}});
    ScopedDrawLog log;
    RenderInputPage(record);
    const QList<DrawLogEntry> texts = log.log.Ops(QStringLiteral("text"));
    // Five fields give ten texts, a label and a value each, laid out two fields per row. texts[8],
    // the fifth label, sits at x 20 exactly two row heights below the first. texts[5], the value
    // of field 2, shows the type name instead of the raw 8.
    ASSERT_EQ(texts.size(), 10);
    EXPECT_EQ(texts[8].text, QStringLiteral("名4:"));
    EXPECT_EQ(texts[8].box.left, 20);
    EXPECT_EQ(texts[0].box.top + 2 * (texts[0].box.bottom - texts[0].box.top), texts[8].box.top);
    EXPECT_EQ(texts[5].text, QStringLiteral("机动车专票")) << "last match of the type table";
    EXPECT_EQ(texts[0].colour, QColor(205, 102, 0));

    record.fields[2].value = QStringLiteral("77");
    log.log.entries.clear();
    RenderInputPage(record);
    // On the input page, a type code missing from the table draws as empty text.
    EXPECT_EQ(log.log.Ops(QStringLiteral("text"))[5].text, QString());

    log.log.entries.clear();
    const QImage image = RenderVirtualInvoiceImage(record, {}, {800, 600}, VirtualImageCaller::Details);
    const QList<DrawLogEntry> manage = log.log.Ops(QStringLiteral("text"));
    // The Details export draws raw values, so 77 stays. Its first label box spans 16 to 169 from
    // top 11, uses a 22-pixel font, and the background is grey 240.
    EXPECT_EQ(manage[5].text, QStringLiteral("77")) << "raw values";
    EXPECT_EQ(manage[0].box.left, 16);
    EXPECT_EQ(manage[0].box.right, 169);
    EXPECT_EQ(manage[0].box.top, 11);
    EXPECT_EQ(manage[0].font.pixelHeight(), 22);
    EXPECT_EQ(image.pixel(2, 2), qRgb(240, 240, 240));

    log.log.entries.clear();
    RenderInputPage(Items(99, 0));
    // A record without fields draws no text at all.
    EXPECT_TRUE(log.log.Texts().isEmpty());
}

TEST_F(VirtualImagePagesTest, LinkOpensOnlyStrictlyInsideAndNeverForALaterInvoice)
{
    CPageBillInputShowVirtualImage page;
    page.resize(1000, 600);
    InvoiceRecord record = SampleRecord("vat-special.jpg");
    record.fields[21].value = QString(QStringLiteral("commodityName:x&0_0&amount:1&&")).repeated(9);
    page.SetBillInfo(record);
    PaintOnce(page);
    // After painting, the link spans x 25 to 356 and y 228 to 248. Only clicks strictly inside
    // count: (25,238) on the left edge and (100,248) on the bottom edge open nothing, while
    // (26,229) opens the nine lines.
    ASSERT_EQ(page.GoodsListLink(), (GdiRect{25, 228, 356, 248}));
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(25, 238));
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(100, 248));
    EXPECT_TRUE(m_popups.isEmpty());
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(26, 229));
    ASSERT_EQ(m_popups.size(), 1);
    EXPECT_EQ(m_popups[0].size(), 9);

    // After a new record is set, clicks at the old link spot open nothing, whether before or after
    // the next paint.
    page.SetBillInfo(SampleRecord("vat-special.jpg"));
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(100, 238));
    PaintOnce(page);
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(100, 238));
    EXPECT_EQ(m_popups.size(), 1);
}

TEST_F(VirtualImagePagesTest, ManagementPageLinkAndExportLeavesThePageAlone)
{
    CPageBillManageShowVirtualImage page;
    page.resize(1000, 700);
    InvoiceRecord record = SampleRecord("vat-toll.jpg");
    page.SetBillInfo(record);
    // The toll sample's nine sales lines are in m_vecSalesList as soon as SetBillInfo returns,
    // before any paint.
    ASSERT_EQ(page.m_vecSalesList.size(), 9);
    PaintOnce(page);
    EXPECT_FALSE(page.m_rcSalesList.isEmpty());
    const GdiRect shown = page.m_rcSalesList;
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(shown.left + 1, shown.top + 1));
    ASSERT_EQ(m_popups.size(), 1);
    EXPECT_EQ(m_popups[0].size(), 9);

    QRect link;
    // Exporting with a link out-parameter fills that rectangle and leaves the page's painted
    // m_rcSalesList as it was.
    RenderVirtualInvoiceImage(record, page.m_vecSalesList, {500, 300}, VirtualImageCaller::Details, &link);
    EXPECT_EQ(page.m_rcSalesList, shown);
    EXPECT_FALSE(link.isEmpty());
}

TEST_F(VirtualImagePagesTest, PopupListsKnownCellsUnderRules)
{
    GoodsLines lines = SplitGoodsLines(
        QStringLiteral("commodityName:纸&0_0&unitPrice:2&0_0&Unit:箱&0_0&other:x&&mystery:1&&"));
    // Only the commodityName and unitPrice cells come out, each under its display label. Unit,
    // other and the line holding only mystery add nothing, and the block sits between separator
    // lines ending in CRLF.
    EXPECT_EQ(
        CDlgShowVirtualImageSalesList::BuildText(lines),
        QStringLiteral("=========================================\r\n货物或应税劳务名称:纸\r\n单价:2\r\n"
                       "=========================================\r\n"));
    // No lines give an empty string, with no separators.
    EXPECT_EQ(CDlgShowVirtualImageSalesList::BuildText({}), QString());

    CDlgShowVirtualImageSalesList dialog;
    dialog.m_vecGoodsLines = lines;
    // Once the dialog is shown, m_editList holds the text built from m_vecGoodsLines.
    dialog.show();
    auto* edit = dialog.findChild<QPlainTextEdit*>(QStringLiteral("m_editList"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(edit->toPlainText().startsWith(QStringLiteral("=====")));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("货物清单"));
}

TEST_F(VirtualImagePagesTest, FieldListReferenceImages)
{
    const InvoiceRecord record = SampleRecord("used-car.jpg");
    InvoiceRecord listed = record;
    listed.invoiceType = 99;
    // Pixel comparisons against stored PNGs for the type 99 list layout, on the 1000x600 input
    // page and the 800x600 Details export.
    EXPECT_TRUE(MatchesReference(RenderInputPage(listed), "input-list-1000x600.png"));
    EXPECT_TRUE(
        MatchesReference(RenderVirtualInvoiceImage(listed, {}, {800, 600}, VirtualImageCaller::Details),
                         "manage-list-export-800x600.png"));
}
