/*
 * Lays out the capture view's controls for a fixed 1510 by 800 client with given label, dash,
 * check box and page label sizes, and checks the rectangles, looked up by control ID, against
 * known positions.
 */
#include "capture/CaptureLayout.h"

#include <gtest/gtest.h>

using namespace CaptureIds;

TEST(CaptureLayout, PlacesTheControlsOfA1510By800Client)
{
    CaptureLayoutInput in;
    in.client = QRect(0, 0, 1510, 800);
    in.label = QSize(60, 12);
    in.dash = QSize(10, 12);
    in.checkBox = QSize(80, 16);
    in.pageLabel = QSize(120, 12);
    const std::map<int, QRect> at = LayoutControls(in);

    // Query ends 10 pixels from the right edge, at 1500, and Reset ends 5 pixels before Query
    // starts, at 1441.
    EXPECT_EQ(at.at(Query), QRect(1446, 14, 54, 24));
    EXPECT_EQ(at.at(Reset), QRect(1387, 14, 54, 24));
    // The two amount edits are 100 wide, with the 10 wide dash between them running from 795 to
    // 805.
    EXPECT_EQ(at.at(EditAmountMin).left(), 695);
    EXPECT_EQ(at.at(EditAmountMin).width(), 100);
    EXPECT_EQ(at.at(DashAmount).left(), 795);
    EXPECT_EQ(at.at(EditAmountMax).left(), 805);
    EXPECT_EQ(at.at(EditAmountMax).width(), 100);
    // Tree and list both start 77 pixels down, below the two filter rows. The list starts where
    // the 187 wide tree ends, and both stop 5 pixels short of the client's edges.
    EXPECT_EQ(at.at(Tree).topLeft(), QPoint(5, 77));
    EXPECT_EQ(at.at(Tree).width(), 187);
    EXPECT_EQ(at.at(Tree).bottom() + 1, 795);
    const QRect list = at.at(List);
    EXPECT_EQ(list.left(), 192);
    EXPECT_EQ(list.right() + 1, 1505);
    EXPECT_EQ(list.top(), 77);
    EXPECT_EQ(list.bottom() + 1, 741);
    for (const int id : {Recheck, Print, Delete, AutoBind, Upload, FirstPage, PrevPage, NextPage, LastPage})
        EXPECT_EQ(at.at(id).top(), 756) << id;
    // The second filter row and the right-hand paging buttons.
    EXPECT_EQ(at.at(EditNumber).top(), 44);
    EXPECT_EQ(at.at(LastPage).right() + 1, 1495);
    EXPECT_LT(at.at(PageLabel).right(), at.at(FirstPage).left());
    EXPECT_GT(at.at(Recheck).left(), at.at(SelectAllPages).right());
}
