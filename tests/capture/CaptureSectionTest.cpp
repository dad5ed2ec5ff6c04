/*
 * Opens the capture section through the main frame. It checks that the frame, the document and the
 * toolbar host all point to one view, that switching sections hides and shows it, and that a
 * second initial update adds no columns.
 */
#include "CaptureViewFixture.h"

#include "shell/CMainFrame.h"
#include "shell/CQuorvaneView.h"
#include "shell/CToolBarFrameHost.h"
#include "shell/controls/CListCtrlCl.h"

#include <QTreeWidget>

TEST_F(CaptureViewTest, SectionEightShowsTheCaptureViewAsTheToolbarsCaptureSection)
{
    CViewGetImageScanPro::Register();
    CMainFrame frame(&doc);
    frame.SwitchView(8);
    auto* view = dynamic_cast<CViewGetImageScanPro*>(frame.SectionWindow(SectionKind::Capture));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isHidden());
    EXPECT_EQ(doc.m_pCaptureView, view);
    CToolBarFrameHost host(frame.View(), &doc);
    EXPECT_EQ(host.CaptureSection(), static_cast<ICaptureSection*>(view));
    frame.SwitchView(5);
    EXPECT_TRUE(view->isHidden());
    frame.SwitchView(9);
    EXPECT_FALSE(view->isHidden());
    // The initial update ran once: a second one changes nothing.
    const int columns = view->List()->columnCount();
    view->OnInitialUpdate();
    EXPECT_EQ(view->List()->columnCount(), columns);
}
