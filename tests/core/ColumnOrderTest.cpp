/*
 * Tests SaveColumnPosition, ToggleColumnShown and ColumnPosition on OrderIndex strings. Each
 * OrderIndex holds one three-digit slice per list, and a call with list 2 reads or writes only the
 * middle slice. Hiding in list 2 clears bShow bit 0b10 and sets the position to 999. Showing sets
 * the bit again and gives a new position.
 */
#include "core/config/ColumnOrder.h"

#include <gtest/gtest.h>

namespace {

TitleFieldInfo Column(const char* caption, int position, bool shown)
{
    TitleFieldInfo column;
    column.FieldNameCN = QString::fromUtf8(caption);
    column.bShow = shown ? 0b11 : 0b01;
    column.bVisible = 0b11;
    column.strVisible = "11";
    // For example, position 4 gives "007004042".
    column.OrderIndex = QStringLiteral("007%1").arg(position, 3, 10, QLatin1Char('0')) + "042";
    return column;
}

} // namespace

TEST(ColumnOrder, ADraggedColumnKeepsItsPositionInItsOwnSlice)
{
    QList<TitleFieldInfo> columns{Column("发票代码", 4, true), Column("金额", 9, true)};
    // Only the dragged column's middle slice changes. The return is 1 when the caption is found
    // and 0 otherwise.
    EXPECT_EQ(SaveColumnPosition(columns, "金额", 2, 2), 1);
    EXPECT_EQ(columns[1].OrderIndex, "007002042");
    EXPECT_EQ(columns[0].OrderIndex, "007004042");
    EXPECT_EQ(SaveColumnPosition(columns, "无此列", 2, 2), 0);
}

TEST(ColumnOrder, HidingMovesTheLaterShownColumnsUpAndShowingPutsItLast)
{
    QList<TitleFieldInfo> columns{Column("a", 4, true), Column("b", 5, true), Column("c", 6, true),
                                  Column("d", 7, true), Column("e", 8, false)};
    columns[3].bVisible = 0b01; // takes no part in the numbering of list 2
    // Hiding b moves c up from 6 to 5. d keeps 7 because its bVisible lacks bit 0b10, and hidden e
    // keeps 8.
    EXPECT_EQ(ToggleColumnShown(columns, "b", 2, 7), 1);
    EXPECT_EQ(ColumnPosition(columns[1], 2), 999);
    EXPECT_FALSE(columns[1].bShow & 0b10);
    EXPECT_EQ(ColumnPosition(columns[0], 2), 4);
    EXPECT_EQ(ColumnPosition(columns[2], 2), 5);
    EXPECT_EQ(ColumnPosition(columns[3], 2), 7);
    EXPECT_EQ(ColumnPosition(columns[4], 2), 8); // hidden columns keep their place
    EXPECT_EQ(columns[2].OrderIndex.left(3), "007");

    EXPECT_EQ(ToggleColumnShown(columns, "b", 2, 7), 1);
    EXPECT_EQ(ColumnPosition(columns[1], 2), 8);
    EXPECT_TRUE(columns[1].bShow & 0b10);
}
