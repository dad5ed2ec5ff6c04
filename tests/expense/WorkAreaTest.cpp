/*
 * Checks how the approver and employee work areas lay out their panes and how the title strips
 * draw. ComputeWorkAreaSizes derives four splitter sizes from the window size, and both areas are
 * expected to pass the same numbers to their splitters. The approver area builds its panes through
 * a factory set with the static SetPaneFactory, and its Refresh and HidePanes call the factory's
 * reload and hideReview callbacks. The strip tests check the floating state picture's geometry and
 * image path and, through DrawsRed, whether the review count is painted.
 */
#include "ExpenseSectionSupport.h"

#include "core/ProgramDir.h"
#include "expense/titles/CViewExpenseManageTitle.h"
#include "expense/titles/CViewExpenseTitle.h"
#include "expense/workarea/CDlgExpenseMgrWorkArea.h"
#include "expense/workarea/CDlgExpenseWorkArea.h"
#include "expense/workarea/WorkAreaSizes.h"
#include "render/image/CDlgFloatingImage.h"

#include "expense/mine/CViewExpenseTree.h"

#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTreeWidget>

namespace {

// The four sizes for a 1366 by 641 window come out as whole numbers, and the same values reappear
// in the splitter checks below.
TEST(WorkAreaSizesTest, SizesAreTruncatedProportions)
{
    const WorkAreaSizes sizes = ComputeWorkAreaSizes(1366, 641);
    EXPECT_EQ(sizes.treeWidth, 204);
    EXPECT_EQ(sizes.titleHeight, 38);
    EXPECT_EQ(sizes.listWidth, 546);
    EXPECT_EQ(sizes.lowerRowHeight, 301);
}

// The factory is global state: it is set before the area is built and cleared after the area is
// destroyed, since its lambdas hold references to the counters here.
TEST(ApprovalWorkAreaTest, PanesComeFromTheFactoryAndTheSplittersTakeTheirSizes)
{
    int reloads = 0, hides = 0, passes = 0;
    ApprovalPaneFactory factory;
    factory.list = [](CDlgExpenseMgrWorkArea&, QWidget* parent) {
        auto* pane = new QWidget(parent);
        pane->setObjectName(QStringLiteral("list"));
        return pane;
    };
    // Checks that the tree pane is made after the list and title panes.
    factory.tree = [](CDlgExpenseMgrWorkArea& area, QWidget* parent) {
        EXPECT_NE(area.Panes().list, nullptr); // made last, when the others exist
        EXPECT_NE(area.Panes().title, nullptr);
        return new QWidget(parent);
    };
    factory.reload = [&reloads](CDlgExpenseMgrWorkArea&) { ++reloads; };
    factory.hideReview = [&hides](CDlgExpenseMgrWorkArea&) { ++hides; };
    factory.pass = [&passes](CDlgExpenseMgrWorkArea&) { ++passes; };
    CDlgExpenseMgrWorkArea::SetPaneFactory(factory);
    {
        // The inner scope destroys the area before the factory is cleared.
        CDlgExpenseMgrWorkArea area(nullptr);
        area.resize(1366, 641);
        area.show();
        EXPECT_EQ(area.Panes().list->objectName(), QStringLiteral("list"));
        // No result callback is given, so the area builds its own result pane, named after its
        // class.
        EXPECT_EQ(area.Panes().result->objectName(), QStringLiteral("CViewExpenseManageCheckResult"));
        EXPECT_EQ(area.OuterSplitter()->sizes().value(0), 204);
        EXPECT_EQ(area.RightSplitter()->sizes().value(0), 38);
        EXPECT_EQ(area.LowerSplitter()->sizes().value(0), 546);
        EXPECT_EQ(area.LowerLeftSplitter()->sizes().value(0), 301);
        // Both lower columns take lowerRowHeight, 301.
        EXPECT_EQ(area.LowerRightSplitter()->sizes().value(0), 301);
        area.Refresh();
        area.HidePanes();
        EXPECT_EQ(reloads, 1);
        EXPECT_EQ(hides, 1);
        EXPECT_TRUE(area.Panes().title->StatePopup()->isHidden());
    }
    CDlgExpenseMgrWorkArea::SetPaneFactory({});
}

TEST(TitleStripTest, ThePopupSitsAboveTheStripsRightPart)
{
    // For a strip at y 100 and 38 high, the 129 by 129 popup starts at y 67, above the strip's
    // top, and at x 325, inside the strip's 500-wide right part.
    EXPECT_EQ(StatePopupGeometry(QRect(0, 100, 500, 38), 1080), QRect(325, 67, 129, 129));
    CViewExpenseTitle strip;
    strip.resize(600, 40);
    // State 4 picks the check-success picture and shows the popup.
    strip.ShowStatePicture(4);
    EXPECT_TRUE(strip.StatePopup()->m_strImagePath.endsWith(
        QStringLiteral("Images/MyReimburse/ReimCheckSuccess.png")));
    EXPECT_TRUE(strip.StatePopup()->isVisible());
    strip.HideStatePopup();
    EXPECT_FALSE(strip.StatePopup()->isVisible());
    strip.ShowStatePicture(-1); // no picture: nothing floats over the strip
    EXPECT_TRUE(strip.StatePopup()->m_strImagePath.isEmpty());
    EXPECT_FALSE(strip.StatePopup()->isVisible());
    // For height 90 the title font height is 60.
    EXPECT_EQ(CViewExpenseTitle::TitleFontHeight(90), 60);
}

// Whether the strip draws anything red (the review count).
bool DrawsRed(QWidget& strip)
{
    // A pixel with red above 200 and green and blue both below 80 counts as red, and the scan
    // stops at the first one.
    const QImage image = strip.grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                return true;
        }
    return false;
}

TEST(TitleStripTest, TheApproversStripDrawsTheReviewAndItsPrintLinkOnlyWithACount)
{
    CViewExpenseManageTitle strip;
    strip.resize(900, 60);
    strip.SetTitle(QStringLiteral("李经理5月费用报销单"));
    QSignalSpy prints(&strip, &CViewExpenseManageTitle::PrintRequested);
    // A count of 2 paints the count text in red and gives a non-empty print link, and a click on
    // the link's centre emits PrintRequested once.
    strip.SetExamineCount(2);
    EXPECT_TRUE(DrawsRed(strip));
    const QRect link = strip.PrintLinkRect();
    ASSERT_FALSE(link.isEmpty());
    EXPECT_EQ(CViewExpenseManageTitle::CountText(2), QStringLiteral("（第2次审核）"));
    QTest::mouseClick(&strip, Qt::LeftButton, {}, link.center());
    EXPECT_EQ(prints.count(), 1);

    // With count 0 nothing red is drawn and the link is gone, so a click where it was emits
    // nothing more.
    strip.SetExamineCount(0);
    EXPECT_FALSE(DrawsRed(strip));
    EXPECT_TRUE(strip.PrintLinkRect().isEmpty());
    QTest::mouseClick(&strip, Qt::LeftButton, {}, link.center());
    EXPECT_EQ(prints.count(), 1);
}

using EmployeeWorkAreaTest = ExpenseSectionTest;

TEST_F(EmployeeWorkAreaTest, PanesAreSizedAndTheSectionHidesItsPopup)
{
    CDlgExpenseWorkArea& area = Area();
    area.show();
    // The employee area takes the same three leading splitter sizes.
    EXPECT_EQ(area.OuterSplitter()->sizes().value(0), 204);
    EXPECT_EQ(area.RightSplitter()->sizes().value(0), 38);
    EXPECT_EQ(area.LowerSplitter()->sizes().value(0), 546);
    // Form 413 in 2024-5 is waiting, so its picture floats over the title.
    QTreeWidgetItem* form = SelectForm(QStringLiteral("2024-5"), 413);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(area.Panes().tree->MainTree()->currentItem(), form);
    CDlgFloatingImage* popup = area.Panes().title->StatePopup();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->m_strImagePath.endsWith(QStringLiteral("ReimCheckWait.png")));
    EXPECT_EQ(area.Panes().title->Title(), QStringLiteral("李经理5月差旅费报销单"));
    area.HideStatePopup();
    EXPECT_FALSE(popup->isVisible());
    area.Refresh(); // the reload selects the current month: no form, no picture
    WaitForLoads();
    EXPECT_TRUE(popup->m_strImagePath.isEmpty());
    EXPECT_FALSE(popup->isVisible());
}

} // namespace
