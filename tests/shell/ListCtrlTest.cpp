/*
 * Exercises CListCtrlCl and its header control, checking both member state and what is actually
 * painted. ListFixture builds a shown list of three 100-pixel columns, and its helpers grab the
 * cell viewport or the header viewport into RGB32 images whose pixels are sampled. InkSpan finds
 * the horizontal extent of drawn text, which the alignment, ampersand and caption-image tests use
 * to tell where and how wide text was drawn.
 */
#include "TestImages.h"
#include "core/Folders.h"
#include "shell/controls/CListCtrlCl.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using shelltest::Near;

namespace {

// A shown list of `rows` rows and three columns of 100 pixels.
struct ListFixture {
    CListCtrlCl list;
    explicit ListFixture(int rows = 3, int format = LVCFMT_LEFT)
    {
        list.resize(400, 200);
        for (int c = 0; c < 3; ++c)
            list.InsertColumn(c, QStringLiteral("C%1").arg(c), format, 100);
        for (int r = 0; r < rows; ++r) {
            list.InsertItem(r, QStringLiteral("r%1").arg(r));
            list.SetItemText(r, 1, QStringLiteral("x"));
        }
        list.show();
    }
    // Converting to RGB32 makes pixel() return opaque values that compare directly with QColor,
    // whatever format grab() produced.
    QImage Cells() { return list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QImage Header()
    {
        return list.m_Header.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The default dx of 90 samples near the right end of a 100-pixel cell, away from the short
    // texts drawn at its left.
    QPoint CellPoint(int row, int column, int dx = 90)
    {
        const QRect r = list.visualRect(list.model()->index(row, column));
        return QPoint(r.left() + dx, r.center().y());
    }
};

// Leftmost and rightmost x of the pixels in the band that are ink.
template <typename IsInk> std::pair<int, int> InkSpan(const QImage& image, QRect band, IsInk isInk)
{
    // Both stay -1 when no pixel of the band is ink.
    int first = -1, last = -1;
    for (int x = band.left(); x <= band.right(); ++x)
        for (int y = band.top(); y <= band.bottom(); ++y)
            if (isInk(image.pixel(x, y))) {
                if (first < 0)
                    first = x;
                last = x;
                // One ink pixel is enough to mark the column, so the scan moves on to the next x.
                break;
            }
    return {first, last};
}

} // namespace

TEST(CListCtrlCl, ZebraRowsAndFocusDependentHighlight)
{
    ListFixture f;
    const QColor base = f.list.palette().color(QPalette::Base);
    QImage cells = f.Cells();
    // Rows 0 and 2 get the light blue zebra colour and row 1 keeps the palette base, so the stripe
    // starts on the first row.
    EXPECT_EQ(QColor(cells.pixel(f.CellPoint(0, 1))), QColor(224, 244, 255));
    EXPECT_EQ(QColor(cells.pixel(f.CellPoint(1, 1))), base);
    EXPECT_EQ(QColor(cells.pixel(f.CellPoint(2, 1))), QColor(224, 244, 255));

    // Selected, but without the focus and without "show selection always": drawn as unselected.
    f.list.SelectItem(1);
    ASSERT_FALSE(f.list.hasFocus());
    EXPECT_EQ(QColor(f.Cells().pixel(f.CellPoint(1, 1))), base);
    f.list.m_bShowSelAlways = true;
    EXPECT_EQ(QColor(f.Cells().pixel(f.CellPoint(1, 1))),
              f.list.palette().color(QPalette::Active, QPalette::Highlight));
}

TEST(CListCtrlCl, HeaderGradientSeamAndDisabledColours)
{
    ListFixture f;
    QImage header = f.Header();
    for (int y : {0, 1, 5, 19})
        EXPECT_EQ(QColor(header.pixel(150, y)), QColor(std::max(0, 18 - 3 * y), 150 - 3 * y, 220 - 3 * y))
            << y;
    EXPECT_EQ(QColor(header.pixel(100, 5)), QColor(Qt::white)); // seam at the start of column 1
    EXPECT_EQ(QColor(header.pixel(350, 5)), QColor(Qt::white)); // right of the last column

    f.list.EnableWindow(false);
    header = f.Header();
    // A disabled list paints its header flat grey instead of the gradient.
    EXPECT_EQ(QColor(header.pixel(150, 2)), QColor(194, 194, 194));
    EXPECT_FALSE(f.list.isEnabled());
    EXPECT_TRUE(f.list.EnableWindow(true));
    // Re-enabled, y = 2 is back on the gradient: 18 - 6, 150 - 6, 220 - 6.
    EXPECT_EQ(QColor(f.Header().pixel(150, 2)), QColor(12, 144, 214));
}

TEST(CListCtrlCl, CheckAllBoxInHeaderAndRowCheckBoxes)
{
    ListFixture f;
    f.list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    EXPECT_TRUE(f.list.m_Header.m_bHasCheckBox);
    // Header 20 high: the box is the column-0 rectangle inset by 4 at top and bottom.
    auto darkInside = [](const QImage& image, QRect box) {
        // Only the inside of the box, 2 pixels in from its border, is searched, so the frame of
        // the box itself never counts as a tick.
        for (int x = box.left() + 2; x < box.right() - 1; ++x)
            for (int y = box.top() + 2; y < box.bottom() - 1; ++y)
                if (qGray(image.pixel(x, y)) < 80)
                    return true;
        return false;
    };
    const QRect headerBox(0, 4, 12, 12);
    QImage header = f.Header();
    EXPECT_EQ(QColor(header.pixel(6, 6)), QColor(Qt::white));
    EXPECT_FALSE(darkInside(header, headerBox));
    f.list.SetHeaderCheckState(true);
    EXPECT_TRUE(darkInside(f.Header(), headerBox));

    // Rows: a click on the box toggles it and tells the owner.
    QSignalSpy toggled(&f.list, &CListCtrlCl::itemCheckChanged);
    const QRect cell = f.list.visualRect(f.list.model()->index(0, 0));
    // The row box is 12 by 12, placed 4 pixels below the cell top and shifted right by half of the
    // cell width minus the cell height.
    const QRect rowBox(cell.left() + (cell.width() - cell.height()) / 2, cell.top() + 4, 12, 12);
    EXPECT_FALSE(darkInside(f.Cells(), rowBox));
    QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, rowBox.center());
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_EQ(f.list.GetCheck(0), 1);
    EXPECT_TRUE(darkInside(f.Cells(), rowBox));
}

TEST(CListCtrlCl, TextColoursRefuseOutOfRangeAndCellBeatsRow)
{
    ListFixture f(5);
    // Row 5 of a five-row list and column 3 of a three-column list are out of range: both calls
    // fail and store nothing.
    EXPECT_FALSE(f.list.SetRowTextColor(5, Qt::red));
    EXPECT_FALSE(f.list.SetItemTextColor(0, 3, Qt::red));
    EXPECT_TRUE(f.list.m_lstRowTextColor.empty());
    EXPECT_TRUE(f.list.m_lstItemTextColor.empty());

    EXPECT_TRUE(f.list.SetRowTextColor(2, Qt::red));
    // Setting the same row twice replaces its colour, so one entry remains.
    EXPECT_TRUE(f.list.SetRowTextColor(2, Qt::blue));
    ASSERT_EQ(f.list.m_lstRowTextColor.size(), 1u);
    EXPECT_TRUE(f.list.SetItemTextColor(2, 1, Qt::green));
    // A cell colour wins over its row colour, and black is used where neither is set.
    EXPECT_EQ(f.list.CellTextColor(2, 1), QColor(Qt::green));
    EXPECT_EQ(f.list.CellTextColor(2, 0), QColor(Qt::blue));
    EXPECT_EQ(f.list.CellTextColor(1, 0), QColor(Qt::black));

    // The cell colour is what gets drawn.
    const QImage cells = f.Cells();
    const QRect cell = f.list.visualRect(f.list.model()->index(2, 1));
    bool green = false;
    // A tolerance of 60 lets anti-aliased glyph pixels count as green.
    for (int x = cell.left(); x < cell.right() && !green; ++x)
        for (int y = cell.top(); y < cell.bottom() && !green; ++y)
            green = Near(cells.pixel(x, y), QColor(Qt::green), 60);
    EXPECT_TRUE(green);

    f.list.DeleteAllItems();
    EXPECT_TRUE(f.list.m_lstRowTextColor.empty());
    EXPECT_TRUE(f.list.m_lstItemTextColor.empty());
}

TEST(CListCtrlCl, ColumnWidthsAutoSizeAndLastColumnStretch)
{
    ListFixture empty(0);
    EXPECT_TRUE(empty.list.SetColumnWidth(0, LVSCW_AUTOSIZE));
    // With no rows, auto-size falls to 10 pixels and the same value lands in m_vecItemWidth.
    EXPECT_EQ(empty.list.GetColumnWidth(0), 10);
    EXPECT_EQ(empty.list.m_vecItemWidth[0], 10);
    EXPECT_TRUE(empty.list.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER));
    EXPECT_GT(empty.list.GetColumnWidth(1), 10);

    CListCtrlCl list;
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scroll bars are off and both frame edges are added, so the viewport is exactly 500 wide.
    list.resize(500 + 2 * list.frameWidth(), 200);
    list.InsertColumn(0, QStringLiteral("a"), LVCFMT_LEFT, 100);
    list.InsertColumn(1, QStringLiteral("b"), LVCFMT_LEFT, 120);
    list.InsertColumn(2, QStringLiteral("c"), LVCFMT_LEFT, 80);
    list.show();
    ASSERT_EQ(list.viewport()->width(), 500);
    list.SetColumnWidth(2, 80);
    // The last column stretches over what the others leave: 500 - (100 + 120) = 280, even though
    // 80 was asked for.
    EXPECT_EQ(list.GetColumnWidth(2), 280);
    list.SetColumnWidth(1, 80); // not the last column: unchanged
    EXPECT_EQ(list.GetColumnWidth(1), 80);
}

TEST(CListCtrlCl, RowsPerPage)
{
    CListCtrlCl list;
    list.resize(300, 400);
    list.m_Header.m_fHeight = 26;
    list.m_nRowHeight = 24;
    // The global scale is fixed at 1 so the expected counts do not depend on the screen.
    g_dDpiScale = 1.0;
    EXPECT_EQ(list.GetRowsPerPage(), 14);
    list.m_nRowHeight = 0; // counts as 1
    // With a row height of 1 the count is 355, so 355 is the usable height; 355 / 24 truncates to
    // the 14 above.
    EXPECT_EQ(list.GetRowsPerPage(), 355);
    list.resize(300, 30);
    list.m_nRowHeight = 24;
    // A list too short for one row still reports at least 1.
    EXPECT_EQ(list.GetRowsPerPage(), 1);
}

TEST(CListCtrlCl, CaptionAlignmentCodesSurviveDeletingColumns)
{
    ListFixture f(0);
    // Three left-aligned columns leave four codes, not three.
    EXPECT_EQ(f.list.m_Header.m_strAlign, QStringLiteral("1000"));
    const auto caption = [](QRgb px) { return qGray(px) > 200; }; // white captions on blue
    // Column 0 takes code '1' (centred), column 1 code '0' (left).
    QImage header = f.Header();
    const auto col0 = InkSpan(header, QRect(1, 2, 98, 14), caption);
    const auto col1 = InkSpan(header, QRect(101, 2, 98, 14), caption);
    EXPECT_GT(col0.first, 30);
    EXPECT_LT(col1.first - 100, 10);

    for (int i = 0; i < 3; ++i)
        f.list.DeleteColumn(0);
    EXPECT_EQ(f.list.GetColumnCount(), 0);
    // Deleting every column empties the captions but keeps the alignment codes.
    EXPECT_TRUE(f.list.m_Header.m_arrCaptions.isEmpty());
    for (int c = 0; c < 2; ++c)
        f.list.InsertColumn(c, QStringLiteral("D"), LVCFMT_CENTER, 100);
    // Two centred columns append their codes instead of reusing old ones, so column 1 still takes
    // the old '0' and is drawn left-aligned.
    EXPECT_EQ(f.list.m_Header.m_strAlign, QStringLiteral("100011"));
    EXPECT_LT(InkSpan(f.Header(), QRect(101, 2, 98, 14), caption).first - 100, 10);
}

TEST(CListCtrlCl, AmpersandIsDrawnLiterally)
{
    ListFixture f(1);
    f.list.SetItemText(0, 1, QStringLiteral("A&B"));
    f.list.SetItemText(0, 2, QStringLiteral("AB"));
    const QImage cells = f.Cells();
    const QRect c1 = f.list.visualRect(f.list.model()->index(0, 1));
    const QRect c2 = f.list.visualRect(f.list.model()->index(0, 2));
    // Ink is anything far from row 0's zebra colour, since the text sits on that background.
    const auto ink = [](QRgb px) { return !Near(px, QColor(224, 244, 255), 30); };
    const auto withAmp = InkSpan(cells, c1.adjusted(0, 2, 0, -2), ink);
    const auto plain = InkSpan(cells, c2.adjusted(0, 2, 0, -2), ink);
    // "A&B" must be wider than "AB" by more than 3 pixels, so the ampersand is drawn rather than
    // taken as a mnemonic marker.
    EXPECT_GT(withAmp.second - withAmp.first, plain.second - plain.first + 3);
}

TEST(CListCtrlCl, HeaderDragTellsTheOwnerToSaveTheOrder)
{
    ListFixture f;
    // This extended style is what makes the header's sections movable by dragging.
    f.list.SetExtendedStyle(LVS_EX_HEADERDRAGDROP);
    EXPECT_TRUE(f.list.m_Header.sectionsMovable());
    QSignalSpy saved(&f.list, &CListCtrlCl::columnOrderChanged);
    f.list.m_Header.moveSection(1, 2);
    EXPECT_EQ(saved.count(), 1);
}

TEST(CListCtrlCl, BeginCellEditPlacesAndFillsTheEditor)
{
    QWidget parent;
    auto* list = new CListCtrlCl(&parent);
    list->setGeometry(10, 20, 300, 200);
    list->InsertColumn(0, QStringLiteral("a"), LVCFMT_LEFT, 100);
    list->InsertColumn(1, QStringLiteral("b"), LVCFMT_LEFT, 100);
    list->InsertItem(0, QStringLiteral("x"));
    list->SetItemText(0, 1, QStringLiteral("hello"));
    auto* editor = new QLineEdit(&parent);
    editor->hide();
    parent.show();

    // With an empty rectangle and no editor, the call leaves everything unchanged.
    list->BeginCellEdit(0, 1, QRect(), list->geometry(), nullptr); // nothing happens
    const QRect cell = list->GetSubItemRect(0, 1);
    list->BeginCellEdit(0, 1, cell, list->geometry(), editor);
    // The editor's parent is also the list's parent, so the cell rectangle is offset by the list's
    // position (10, 20).
    EXPECT_EQ(editor->geometry(), QRect(cell.left() + 10, cell.top() + 20, cell.width(), cell.height()));
    EXPECT_EQ(editor->text(), QStringLiteral("hello"));
    EXPECT_EQ(editor->selectedText(), QStringLiteral("hello"));
    EXPECT_TRUE(editor->isVisible());
}

TEST(CHeaderCtrlCl, FitImageRectKeepsTheAspectRatio)
{
    const QImage wide(40, 20, QImage::Format_ARGB32);
    // 100 x 20: width 40 centred (left 30), then 15 % off each side.
    const QRect fitted = CHeaderCtrlCl::FitImageRect(wide, QRect(0, 0, 100, 20));
    // The expected rectangle keeps the image's 2:1 shape inside the column.
    EXPECT_EQ(fitted, QRect(QPoint(36, 2), QPoint(64, 16)));
    const QImage tall(10, 20, QImage::Format_ARGB32);
    const QRect upright = CHeaderCtrlCl::FitImageRect(tall, QRect(0, 0, 20, 100));
    EXPECT_NEAR(double(upright.height()) / upright.width(), 2.0, 0.3);
}

TEST(CHeaderCtrlCl, CaptionImagesByMode)
{
    CListCtrlCl list;
    list.resize(400, 200);
    list.m_Header.m_fHeight = 30;
    // A missing resource fails to load; the call after it loads a generated 20 by 20 red image.
    EXPECT_FALSE(list.LoadCheckBoxImage(QStringLiteral(":/png/none.png")));
    ASSERT_TRUE(list.LoadCheckBoxImage(shelltest::SolidPng(QColor(250, 0, 0), 20, 20)));
    EXPECT_EQ(list.InsertColumnAutoWidth(0, QStringLiteral("图"), 1), 0);
    EXPECT_EQ(list.GetColumnWidth(0), 100);
    // Mode 1 gives a fixed 100-pixel column, whatever the caption.
    EXPECT_TRUE(list.m_Header.m_arrCaptions[0].startsWith(QStringLiteral("000")));
    const QFontMetrics metrics(list.font());
    list.InsertColumnAutoWidth(1, QStringLiteral("金额"), 2);
    // Mode 2 sizes the column to the caption's text advance plus 15 pixels.
    EXPECT_EQ(list.GetColumnWidth(1), metrics.horizontalAdvance(QStringLiteral("金额")) + 15);
    EXPECT_TRUE(list.m_Header.m_arrCaptions[1].startsWith(QStringLiteral("金额 ")));
    list.InsertColumnAutoWidth(1, QStringLiteral("金额"), 2); // one record per column
    EXPECT_EQ(list.m_Header.m_vecImageItems.size(), 2u);
    list.show();

    const QImage header = list.m_Header.viewport()->grab().toImage();
    auto redSpan = [&](int from, int to) {
        std::pair<int, int> span{-1, -1};
        for (int x = from; x < to; ++x)
            if (Near(header.pixel(x, 15), QColor(250, 0, 0), 10)) {
                if (span.first < 0)
                    span.first = x;
                span.second = x;
            }
        return span;
    };
    // Mode 1: the image alone, fitted square in the middle of the 100-pixel column.
    const auto image = redSpan(0, 100);
    EXPECT_NEAR((image.first + image.second) / 2.0, 50, 3);
    // Mode 2: the image against the right edge of its column.
    const int right = 100 + list.GetColumnWidth(1);
    const auto beside = redSpan(100, 400);
    // In mode 2 the image ends about 3 pixels left of the column's right edge.
    EXPECT_NEAR(beside.second, right - 3, 2);
    EXPECT_GT(beside.first, 100);
}
